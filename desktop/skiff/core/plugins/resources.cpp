#include "skiff/core/plugins/resources.hpp"

#include "skiff/core/args.hpp"
#include "skiff/core/plugins/command_table.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_resources_plugin() {
  auto plugin = std::make_shared<CommandTablePlugin>("resources");
  // Page-held resources come only from the image, menu and tray plug-ins, which this shell
  // does not offer, so no id is ever valid.
  plugin->add("close", [](Invocation& call) {
    auto rid = decode_arg<std::uint32_t>(call, "rid");
    if (!rid) return Reply::failure(rid.error());
    return Reply::failure("resource id " + std::to_string(*rid) + " is invalid");
  });
  return plugin;
}

}  // namespace skiff::plugins
