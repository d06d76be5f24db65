#include "skiff/core/runtime.hpp"

#include <algorithm>

#include "skiff/core/names.hpp"

namespace skiff {

Runtime::Runtime(std::string invoke_key, std::string bridge_script, PluginRegistry& plugins,
                 Application& application)
    : invoke_key_(std::move(invoke_key)),
      bridge_script_(std::move(bridge_script)),
      plugins_(plugins),
      application_(application) {}

void Runtime::post_to_main(std::function<void()> task) {
  if (loop_) {
    loop_->post(std::move(task));
  } else {
    task();  // no loop yet (start-up, tests): the caller's thread is the only one
  }
}

void Runtime::add_window(WindowHandle* window) {
  windows_.push_back(window);
}

void Runtime::remove_window(const std::string& label) {
  std::erase_if(windows_, [&](WindowHandle* w) { return w->label() == label; });
}

WindowHandle* Runtime::window(const std::string& label) const {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](WindowHandle* w) { return w->label() == label; });
  return it == windows_.end() ? nullptr : *it;
}

ConnectionRecovery* Runtime::connection_recovery(const std::string& label) {
  if (auto held = recoveries_.find(label); held != recoveries_.end()) return &held->second;
  const auto& specs = application_.windows();
  auto spec = std::find_if(specs.begin(), specs.end(), [&](const WindowSpec& w) {
    return w.label == label && w.connection_page;
  });
  if (spec == specs.end()) return nullptr;
  return &recoveries_.try_emplace(label, spec->url, *spec->connection_page).first->second;
}

void Runtime::emit_to(const std::string& webview_label, const std::string& event,
                      const nlohmann::json& payload) {
  WindowHandle* target = window(webview_label);
  if (!target) return;
  for (const auto& listener : listeners_.for_event(event)) {
    if (listener.webview_label != webview_label) continue;
    nlohmann::json message = {{"event", event}, {"id", listener.id}, {"payload", payload}};
    target->evaluate_script("window." + std::string(names::kInternalsGlobal) + ".runCallback(" +
                            std::to_string(listener.handler) + ", " + message.dump() + ")");
  }
}

bool Runtime::close_requested(const std::string& label) {
  emit_to(label, std::string(names::kCloseRequestedEvent), nullptr);
  return !listeners_.any(std::string(names::kCloseRequestedEvent), label);
}

void Runtime::window_destroyed(const std::string& label) {
  emit_to(label, std::string(names::kDestroyedEvent), nullptr);
}

}  // namespace skiff
