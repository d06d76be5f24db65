#include "skiff/core/plugins/channel.hpp"

#include <string>

#include "skiff/core/args.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/plugins/command_table.hpp"

namespace skiff::plugins {

namespace {

class ChannelPlugin final : public CommandTablePlugin {
 public:
  ChannelPlugin() : CommandTablePlugin(names::kChannelPlugin) {
    add("fetch", [this](Invocation& call) {
      auto id = decode_arg<std::uint32_t>(call, "id");
      if (!id) return Reply::failure(id.error());
      auto data = runtime().channel_data().take(*id);
      if (!data) return Reply::failure("channel id " + std::to_string(*id) + " holds no data");
      return Reply::success(std::move(*data));
    });
  }
};

}  // namespace

std::shared_ptr<Plugin> make_channel_plugin() {
  return std::make_shared<ChannelPlugin>();
}

}  // namespace skiff::plugins
