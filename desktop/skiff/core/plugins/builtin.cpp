#include "skiff/core/plugins/builtin.hpp"

#include "skiff/core/plugins/app.hpp"
#include "skiff/core/plugins/event.hpp"
#include "skiff/core/plugins/path.hpp"
#include "skiff/core/plugins/resources.hpp"
#include "skiff/core/plugins/unsupported.hpp"
#include "skiff/core/plugins/window.hpp"

namespace skiff {

std::vector<std::shared_ptr<Plugin>> builtin_plugins() {
  return {
      plugins::make_app_plugin(),  plugins::make_event_plugin(),   plugins::make_image_plugin(),
      plugins::make_menu_plugin(), plugins::make_path_plugin(),    plugins::make_resources_plugin(),
      plugins::make_tray_plugin(), plugins::make_webview_plugin(), plugins::make_window_plugin(),
  };
}

}  // namespace skiff
