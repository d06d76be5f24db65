// The Win32 backend: the event loop on the main thread, the windows of the window list and
// their web views, and the exit after the last window.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "skiff/core/backend.hpp"
#include "skiff/win32/file_drop.hpp"
#include "skiff/win32/loop.hpp"
#include "skiff/win32/missing_runtime_dialog.hpp"
#include "skiff/win32/setup_failure.hpp"
#include "skiff/win32/webview2/errors.hpp"
#include "skiff/win32/webview2/host.hpp"
#include "skiff/win32/webview2/loader.hpp"
#include "skiff/win32/window.hpp"

namespace skiff {

namespace {

class Win32Backend final : public Backend, private win32::WindowEvents {
 public:
  std::variant<int, ShellError> run(Runtime& runtime) override {
    auto created = win32::EventLoop::create();
    if (auto* refusal = std::get_if<std::string>(&created)) return ShellError{*refusal};
    loop_ = std::move(std::get<std::unique_ptr<win32::EventLoop>>(created));
    runtime_ = &runtime;
    runtime.set_loop(&loop_->proxy());
    // The runtime is looked for once, when the shell starts; each window's web view needs it.
    runtime_installed_ = win32::webview2::installed_runtime().has_value();

    loop_->proxy().post([this] { open_windows(); });
    return loop_->run();
  }

 private:
  void open_windows() {
    Application& application = runtime_->application();
    for (const WindowSpec& window_spec : application.windows()) {
      if (!window_spec.create) continue;
      auto window = win32::Window::create(window_spec, application.default_icon(), *this);
      if (!window) win32::fail_setup(win32::kWindowCreationError);
      runtime_->add_window(window.get());
      win32::Window& opened = *windows_.emplace_back(std::move(window));
      accept_file_drops(opened);
      open_webview(opened);
    }
  }

  void accept_file_drops(win32::Window& window) {
    auto drops = win32::FileDrops::register_on(window, *runtime_);
    if (auto* refusal = std::get_if<std::string>(&drops)) {
      win32::fail_setup("failed to accept dropped files: " + *refusal);
    }
    window.keep_file_drops(std::move(std::get<std::unique_ptr<win32::FileDrops>>(drops)));
  }

  void open_webview(win32::Window& window) {
    if (!runtime_installed_) {
      win32::show_missing_runtime_dialog();
      win32::fail_setup(win32::webview2::kRuntimeMissingError);
    }
    auto host =
        win32::webview2::create_webview_host(window.hwnd(), window.window_spec(), *runtime_);
    if (auto* error = std::get_if<win32::webview2::HostError>(&host)) {
      win32::fail_setup(error->text);
    }
    // Closed while the runtime was awaited: `window` is gone (or about to be), and the loop ends
    // the program normally once the last window is gone.
    if (std::holds_alternative<win32::webview2::WindowClosed>(host)) return;
    window.attach_webview(std::move(std::get<std::unique_ptr<win32::webview2::WebviewHost>>(host)));
  }

  bool close_requested(win32::Window& window) override {
    return runtime_->close_requested(window.label());
  }

  void destroyed(win32::Window& window) override {
    runtime_->window_destroyed(window.label());
    runtime_->remove_window(window.label());
    // The window's procedure is still running: the object goes once the message is handled.
    auto owned = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& entry) { return entry.get() == &window; });
    if (owned != windows_.end()) {
      win32::Window* released = owned->release();
      windows_.erase(owned);
      loop_->proxy().post([released] { delete released; });
    }
    if (windows_.empty()) loop_->request_exit();
  }

  std::unique_ptr<win32::EventLoop> loop_;
  Runtime* runtime_ = nullptr;
  bool runtime_installed_ = false;
  std::vector<std::unique_ptr<win32::Window>> windows_;
};

}  // namespace

std::unique_ptr<Backend> make_platform_backend() {
  return std::make_unique<Win32Backend>();
}

}  // namespace skiff
