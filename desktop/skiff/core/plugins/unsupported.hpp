#pragma once
// Plug-ins whose features this shell does not offer (images, menus, tray icons): their
// commands exist and answer a clear error, never a pretended success.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_image_plugin();
std::shared_ptr<Plugin> make_menu_plugin();
std::shared_ptr<Plugin> make_tray_plugin();

}  // namespace skiff::plugins
