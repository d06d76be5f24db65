#include "skiff/core/plugins/app.hpp"

#include "skiff/core/args.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/plugins/builtin.hpp"
#include "skiff/core/plugins/command_table.hpp"
#include "skiff/core/plugins/event_name.hpp"

namespace skiff::plugins {

namespace {

class AppPlugin final : public CommandTablePlugin {
 public:
  AppPlugin() : CommandTablePlugin("app") {
    add("name", [this](Invocation&) { return Reply::success(info().name); });
    add("version", [this](Invocation&) { return Reply::success(info().version); });
    add("identifier", [this](Invocation&) { return Reply::success(info().identifier); });
    add("bundle_type", [this](Invocation&) {
      auto bundle = info().bundle_type;
      return Reply::success(bundle ? nlohmann::json(*bundle) : nlohmann::json(nullptr));
    });
    add(kShellVersionCommand,
        [](Invocation&) { return Reply::success(std::string(names::kShellVersion)); });
    // Every desktop platform of the shell can open several windows.
    add("supports_multiple_windows", [](Invocation&) { return Reply::success(true); });
    add("register_listener", [this](Invocation& call) { return register_listener(call); });
    add("remove_listener", [this](Invocation& call) { return remove_listener(call); });
  }

 private:
  AppInfo info() const { return runtime().application().app_info(); }

  Reply register_listener(Invocation& call) {
    auto event = decode_arg<std::string>(call, "event");
    if (!event) return Reply::failure(event.error());
    auto handler = decode_arg<std::uint32_t>(call, "handler");
    if (!handler) return Reply::failure(handler.error());
    if (auto name = check_event_name(*event); !name) return Reply::failure(name.error());
    return add_listener(call, std::string(kAppEventPrefix) + *event, *handler);
  }

  Reply remove_listener(Invocation& call) {
    auto event = decode_arg<std::string>(call, "event");
    if (!event) return Reply::failure(event.error());
    auto id = decode_arg<std::uint32_t>(call, "id");
    if (!id) return Reply::failure(id.error());
    runtime().listeners().remove(std::string(kAppEventPrefix) + *event, *id);
    return Reply::success(nullptr);
  }
};

}  // namespace

std::shared_ptr<Plugin> make_app_plugin() {
  return std::make_shared<AppPlugin>();
}

}  // namespace skiff::plugins
