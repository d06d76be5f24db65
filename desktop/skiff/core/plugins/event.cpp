#include "skiff/core/plugins/event.hpp"

#include <set>

#include "skiff/core/args.hpp"
#include "skiff/core/plugins/command_table.hpp"
#include "skiff/core/plugins/event_name.hpp"

namespace skiff::plugins {

namespace {

using nlohmann::json;

// The web views an emit_to target names: a label, {"label": ...}, or {"kind": "Any"}.
std::optional<std::set<std::string>> target_labels(const json& target,
                                                   const std::vector<EventListener>& listeners) {
  if (target.is_string()) return std::set<std::string>{target.get<std::string>()};
  if (!target.is_object()) return std::nullopt;
  if (auto label = target.find("label"); label != target.end() && label->is_string())
    return std::set<std::string>{label->get<std::string>()};
  if (auto kind = target.find("kind"); kind != target.end() && *kind == "Any") {
    std::set<std::string> labels;
    for (const auto& listener : listeners) labels.insert(listener.webview_label);
    return labels;
  }
  return std::nullopt;
}

class EventPlugin final : public CommandTablePlugin {
 public:
  EventPlugin() : CommandTablePlugin("event") {
    add("listen", [this](Invocation& call) { return listen(call); });
    add("unlisten", [this](Invocation& call) { return unlisten(call); });
    add("emit", [this](Invocation& call) { return emit(call, json{{"kind", "Any"}}); });
    add("emit_to", [this](Invocation& call) {
      auto target = decode_arg<json>(call, "target");
      if (!target) return Reply::failure(target.error());
      return emit(call, *target);
    });
  }

 private:
  Reply listen(Invocation& call) {
    auto event = decode_arg<std::string>(call, "event");
    if (!event) return Reply::failure(event.error());
    auto handler = decode_arg<std::uint32_t>(call, "handler");
    if (!handler) return Reply::failure(handler.error());
    if (auto name = check_event_name(*event); !name) return Reply::failure(name.error());
    return add_listener(call, *event, *handler);
  }

  Reply unlisten(Invocation& call) {
    auto event = decode_arg<std::string>(call, "event");
    if (!event) return Reply::failure(event.error());
    auto id = decode_arg<std::uint32_t>(call, "eventId");
    if (!id) return Reply::failure(id.error());
    runtime().listeners().remove(*event, *id);
    return Reply::success(nullptr);
  }

  Reply emit(Invocation& call, const json& target) {
    auto event = decode_arg<std::string>(call, "event");
    if (!event) return Reply::failure(event.error());
    auto payload = decode_optional_arg<json>(call, "payload");
    if (!payload) return Reply::failure(payload.error());
    if (auto name = check_event_name(*event); !name) return Reply::failure(name.error());
    auto labels = target_labels(target, runtime().listeners().for_event(*event));
    if (!labels)
      return Reply::failure(
          "invalid event target: expected a label, {\"label\": ...} or {\"kind\": \"Any\"}");
    for (const auto& label : *labels)
      runtime().emit_to(label, *event, payload->value_or(json(nullptr)));
    return Reply::success(nullptr);
  }
};

}  // namespace

std::shared_ptr<Plugin> make_event_plugin() {
  return std::make_shared<EventPlugin>();
}

}  // namespace skiff::plugins
