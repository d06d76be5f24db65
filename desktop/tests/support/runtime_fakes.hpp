#pragma once
// A shell runtime without a platform backend, for every test that needs one: an application
// that serves nothing, windows that record the scripts run in them, and a loop that runs posted
// tasks when told to.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/application.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::testing {

class QueuedLoop final : public skiff::LoopProxy {
 public:
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void request_exit() override {
    ++exit_requests;
    if (on_exit_request) on_exit_request();
  }
  void run_all() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  std::deque<std::function<void()>> tasks;
  int exit_requests = 0;
  std::function<void()> on_exit_request;
};

class RecordingWindow : public skiff::WindowHandle {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  std::string title() const override { return "Corvanta ERP"; }
  skiff::Size inner_size() const override { return {1440, 900}; }
  skiff::Size outer_size() const override { return {1442, 930}; }
  skiff::Position inner_position() const override { return {241, 100}; }
  skiff::Position outer_position() const override { return {240, 70}; }
  double scale_factor() const override { return 1.5; }
  bool is_maximized() const override { return maximized; }
  bool is_minimized() const override { return false; }
  bool is_fullscreen() const override { return false; }
  bool is_focused() const override { return true; }
  bool is_visible() const override { return true; }
  bool is_enabled() const override { return true; }
  bool is_decorated() const override { return true; }
  bool is_resizable() const override { return true; }
  bool is_maximizable() const override { return true; }
  bool is_minimizable() const override { return true; }
  bool is_closable() const override { return true; }
  bool is_always_on_top() const override { return false; }
  skiff::Theme theme() const override { return skiff::Theme::dark; }
  void toggle_maximize() override { maximized = !maximized; }
  skiff::Position webview_position() const override { return {0, 0}; }
  skiff::Size webview_size() const override { return {1440, 900}; }
  void evaluate_script(const std::string& script) override { scripts.push_back(script); }
  std::string page_address() const override { return address; }
  void request_close() override { ++close_requests; }

  bool maximized = false;
  std::string address;
  int close_requests = 0;
  std::vector<std::string> scripts;

 private:
  std::string label_;
};

// Opens a recording window in the runtime, which owns it from then on.
inline RecordingWindow& open_recording_window(skiff::Runtime& runtime, std::string label) {
  auto window = std::make_unique<RecordingWindow>(std::move(label));
  RecordingWindow& opened = *window;
  runtime.add_window(std::move(window));
  return opened;
}

// An application with the windows and plug-in settings a test gives it, serving nothing.
class StaticApplication : public skiff::Application {
 public:
  const std::vector<skiff::WindowSpec>& window_list() const override { return windows; }
  const skiff::Icon& default_icon() const override { return icon_; }
  skiff::AppInfo app_info() const override { return info; }
  nlohmann::json plugin_settings(std::string_view plugin) const override {
    auto found = plugins.find(plugin);
    return found == plugins.end() ? nlohmann::json() : found->second;
  }
  void attach(skiff::Runtime&) override {}
  skiff::HttpResponse serve_local_origin(const skiff::HttpRequest&,
                                         const skiff::WebviewLabel&) const override {
    return {404, {}, {}};
  }
  // The tests with this application make no page calls.
  skiff::CallVerdict admit_call(const skiff::CallRequest&,
                                const skiff::WebviewLabel&) const override {
    return skiff::CallVerdict::refuse("no page calls here");
  }

  std::vector<skiff::WindowSpec> windows;
  std::map<std::string, nlohmann::json, std::less<>> plugins;
  skiff::AppInfo info{"Corvanta ERP", "1.0.0", "com.corvanta.erp", "nsis"};

 private:
  skiff::Icon icon_;
};

}  // namespace skiff::testing
