#include "access/allowed_commands.hpp"

#include <array>

#include "skiff/core/plugins/builtin.hpp"

namespace corvanta::access {

namespace {

constexpr std::string_view kApp[] = {
    "bundle_type",
    "identifier",
    "name",
    "register_listener",
    "remove_listener",
    "supports_multiple_windows",
    "version",
    skiff::kShellVersionCommand,  // the version of the desktop-shell framework
};
constexpr std::string_view kEvent[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view kImage[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view kMenu[] = {
    "append",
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
    "text",
};
constexpr std::string_view kOpener[] = {"open_url", "reveal_item_in_dir"};
constexpr std::string_view kPath[] = {"basename", "dirname",   "extname", "is_absolute",
                                      "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view kResources[] = {"close"};
constexpr std::string_view kTray[] = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};
constexpr std::string_view kWebview[] = {"get_all_webviews", "internal_toggle_devtools",
                                         "webview_position", "webview_size"};
constexpr std::string_view kWindow[] = {
    "activity_name",      "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
    "scale_factor",       "scene_identifier",   "theme",           "title",
};

constexpr std::array kAllowed = {
    PluginCommands{"app", kApp},
    PluginCommands{"event", kEvent},
    PluginCommands{"image", kImage},
    PluginCommands{"menu", kMenu},
    PluginCommands{"opener", kOpener},
    PluginCommands{"path", kPath},
    PluginCommands{"resources", kResources},
    PluginCommands{"tray", kTray},
    PluginCommands{"webview", kWebview},
    PluginCommands{"window", kWindow},
};

}  // namespace

std::span<const PluginCommands> allowed_plugin_commands() {
  return kAllowed;
}

std::span<const std::string_view> allowed_commands_of(std::string_view plugin) {
  for (const auto& group : kAllowed)
    if (group.plugin == plugin) return group.commands;
  return {};
}

}  // namespace corvanta::access
