#include "skiff/core/backend.hpp"

#include <gtk/gtk.h>

#include "skiff/core/fatal.hpp"
#include "skiff/gtk/loop.hpp"
#include "skiff/gtk/main_thread.hpp"
#include "skiff/gtk/platform_log.hpp"
#include "skiff/gtk/window.hpp"

namespace skiff {

namespace {

void open_windows(Runtime& runtime) {
  for (const auto& window_spec : runtime.application().windows()) {
    if (!window_spec.create) continue;
    auto opened = gtk::NativeWindow::open(window_spec, runtime);
    if (!opened) fatal_stop("Failed to setup app: " + opened.error());
  }
}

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
    runtime.set_loop(&loop_);
    // The windows are created once the loop runs.
    loop_.post([&runtime] { open_windows(runtime); });
    gtk_main();
    // Nothing in the shell sets another exit code.
    return 0;
  }

 private:
  gtk::MainContextProxy loop_;
};

}  // namespace

std::unique_ptr<Backend> make_platform_backend() {
  return std::make_unique<GtkBackend>();
}

}  // namespace skiff
