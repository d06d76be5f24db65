#include "skiff/core/backend.hpp"

#include <gtk/gtk.h>

#include "skiff/gtk/loop.hpp"
#include "skiff/gtk/main_thread.hpp"
#include "skiff/gtk/platform_log.hpp"
#include "skiff/gtk/single_copy.hpp"
#include "skiff/gtk/window.hpp"

namespace skiff {

namespace {

class GtkBackend final : public Backend {
 public:
  Result<int> run(Runtime& runtime) override {
    if (!gtk::on_main_thread()) {
      return Failure{"the event loop can only be created on the main thread"};
    }
    if (!gtk_init_check(nullptr, nullptr)) {
      return Failure{"failed to initialize GTK: no display could be opened"};
    }
    gtk::log_platform();
    if (auto ends_with = single_copy_.claim(runtime)) return *ends_with;
    runtime.set_loop(&loop_);
    // The windows are created once the loop runs.
    loop_.post([&runtime] {
      open_start_windows(runtime, [&runtime](const WindowSpec& window_spec) {
        return gtk::NativeWindow::open(window_spec, runtime);
      });
    });
    gtk_main();
    // Nothing in the shell sets another exit code.
    return 0;
  }

 private:
  gtk::MainContextProxy loop_;
  gtk::SingleCopy single_copy_;
};

}  // namespace

std::unique_ptr<Backend> make_platform_backend() {
  return std::make_unique<GtkBackend>();
}

}  // namespace skiff
