#include "skiff/core/plugins/unsupported.hpp"

#include <initializer_list>
#include <string>

#include "skiff/core/names.hpp"
#include "skiff/core/plugins/command_table.hpp"

namespace skiff::plugins {

namespace {

std::shared_ptr<Plugin> unsupported(std::string_view name, std::string_view feature,
                                    std::initializer_list<std::string_view> commands) {
  auto table = std::make_shared<CommandTablePlugin>(name);
  const std::string text =
      std::string(feature) + " are not supported by " + std::string(names::kShellName);
  for (std::string_view command : commands)
    table->add(command, [text](Invocation&) { return Reply::failure(text); });
  return table;
}

}  // namespace

std::shared_ptr<Plugin> make_image_plugin() {
  return unsupported("image", "images", {"from_bytes", "from_path", "new", "rgba", "size"});
}

std::shared_ptr<Plugin> make_menu_plugin() {
  return unsupported("menu", "menus",
                     {"append",
                      "create_default",
                      "get",
                      "insert",
                      "is_checked",
                      "is_enabled",
                      "items",
                      "new",
                      "popup",
                      "prepend",
                      "remove",
                      "remove_at",
                      "set_accelerator",
                      "set_as_app_menu",
                      "set_as_help_menu_for_nsapp",
                      "set_as_window_menu",
                      "set_as_windows_menu_for_nsapp",
                      "set_checked",
                      "set_enabled",
                      "set_icon",
                      "set_text",
                      "text"});
}

std::shared_ptr<Plugin> make_tray_plugin() {
  return unsupported("tray", "tray icons",
                     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
}

}  // namespace skiff::plugins
