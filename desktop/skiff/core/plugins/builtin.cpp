#include "skiff/core/plugins/builtin.hpp"

#include "skiff/core/plugins/app.hpp"
#include "skiff/core/plugins/channel.hpp"
#include "skiff/core/plugins/event.hpp"
#include "skiff/core/plugins/path.hpp"
#include "skiff/core/plugins/resources.hpp"
#include "skiff/core/plugins/unsupported.hpp"
#include "skiff/core/plugins/window.hpp"

namespace skiff {

std::vector<std::shared_ptr<Plugin>> builtin_plugins() {
  using plugins::make_unsupported_plugin;
  return {
      plugins::make_app_plugin(),
      plugins::make_channel_plugin(),
      plugins::make_event_plugin(),
      make_unsupported_plugin("image", "images", plugins::kImageCommands),
      make_unsupported_plugin("menu", "menus", plugins::kMenuCommands),
      plugins::make_path_plugin(),
      plugins::make_resources_plugin(),
      make_unsupported_plugin("tray", "tray icons", plugins::kTrayCommands),
      plugins::make_webview_plugin(),
      plugins::make_window_plugin(),
  };
}

}  // namespace skiff
