#include "skiff/core/plugins/window.hpp"

#include "skiff/core/args.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/plugins/command_table.hpp"

namespace skiff::plugins {

namespace {

using nlohmann::json;

json to_json(Position p) {
  return {{"x", p.x}, {"y", p.y}};
}

json to_json(Size s) {
  return {{"width", s.width}, {"height", s.height}};
}

std::string shell_name() {
  return std::string(names::kShellName);
}

// A query of one window: the "label" argument, or the calling window (web view) by default.
class LabelledQueries : public CommandTablePlugin {
 public:
  using Query = std::function<json(WindowHandle&)>;

  LabelledQueries(std::string_view name, bool webview)
      : CommandTablePlugin(name), webview_(webview) {}

  void query(std::string_view command, Query answer) {
    add(command, [this, answer = std::move(answer)](Invocation& call) {
      auto label = decode_optional_arg<std::string>(call, "label");
      if (!label) return Reply::failure(label.error());
      const std::string& own = webview_ ? call.caller.webview : call.caller.window;
      WindowHandle* window = runtime().window(label->value_or(own));
      if (!window) return Reply::failure(webview_ ? "webview not found" : "window not found");
      return Reply::success(answer(*window));
    });
  }

  void refuse(std::string_view command, std::string text) {
    add(command, [text = std::move(text)](Invocation&) { return Reply::failure(text); });
  }

  json labels() const {
    json all = json::array();
    for (WindowHandle* window : runtime().windows()) all.push_back(window->label());
    return all;
  }

  json webviews() const {
    json all = json::array();
    for (WindowHandle* window : runtime().windows())
      all.push_back({{"windowLabel", window->label()}, {"label", window->label()}});
    return all;
  }

 private:
  bool webview_;
};

}  // namespace

std::shared_ptr<Plugin> make_window_plugin() {
  auto plugin = std::make_shared<LabelledQueries>("window", false);
  LabelledQueries& p = *plugin;
  p.add("get_all_windows", [&p](Invocation&) { return Reply::success(p.labels()); });
  p.query("title", [](WindowHandle& w) { return json(w.title()); });
  p.query("inner_position", [](WindowHandle& w) { return to_json(w.inner_position()); });
  p.query("outer_position", [](WindowHandle& w) { return to_json(w.outer_position()); });
  p.query("inner_size", [](WindowHandle& w) { return to_json(w.inner_size()); });
  p.query("outer_size", [](WindowHandle& w) { return to_json(w.outer_size()); });
  p.query("scale_factor", [](WindowHandle& w) { return json(w.scale_factor()); });
  p.query("is_maximized", [](WindowHandle& w) { return json(w.is_maximized()); });
  p.query("is_minimized", [](WindowHandle& w) { return json(w.is_minimized()); });
  p.query("is_fullscreen", [](WindowHandle& w) { return json(w.is_fullscreen()); });
  p.query("is_focused", [](WindowHandle& w) { return json(w.is_focused()); });
  p.query("is_visible", [](WindowHandle& w) { return json(w.is_visible()); });
  p.query("is_enabled", [](WindowHandle& w) { return json(w.is_enabled()); });
  p.query("is_decorated", [](WindowHandle& w) { return json(w.is_decorated()); });
  p.query("is_resizable", [](WindowHandle& w) { return json(w.is_resizable()); });
  p.query("is_maximizable", [](WindowHandle& w) { return json(w.is_maximizable()); });
  p.query("is_minimizable", [](WindowHandle& w) { return json(w.is_minimizable()); });
  p.query("is_closable", [](WindowHandle& w) { return json(w.is_closable()); });
  p.query("is_always_on_top", [](WindowHandle& w) { return json(w.is_always_on_top()); });
  p.query("theme",
          [](WindowHandle& w) { return json(w.theme() == Theme::dark ? "dark" : "light"); });
  p.query("internal_toggle_maximize", [](WindowHandle& w) {
    if (w.is_resizable() && w.is_maximizable()) w.toggle_maximize();
    return json(nullptr);
  });
  for (auto command :
       {"available_monitors", "current_monitor", "primary_monitor", "monitor_from_point"})
    p.refuse(command, "monitor queries are not supported by " + shell_name());
  p.refuse("cursor_position", "the cursor position is not supported by " + shell_name());
  p.refuse("activity_name", "activity_name is only available on Android");
  p.refuse("scene_identifier", "scene_identifier is only available on iOS");
  return plugin;
}

std::shared_ptr<Plugin> make_webview_plugin() {
  auto plugin = std::make_shared<LabelledQueries>("webview", true);
  LabelledQueries& p = *plugin;
  p.add("get_all_webviews", [&p](Invocation&) { return Reply::success(p.webviews()); });
  p.query("webview_position", [](WindowHandle& w) { return to_json(w.webview_position()); });
  p.query("webview_size", [](WindowHandle& w) { return to_json(w.webview_size()); });
  p.refuse("internal_toggle_devtools", "developer tools are not available in " + shell_name());
  return plugin;
}

}  // namespace skiff::plugins
