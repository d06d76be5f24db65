#pragma once
// Plug-ins whose features this shell does not offer (images, menus, tray icons): their
// commands exist and answer a clear error, never a pretended success.
#include <memory>
#include <string_view>

#include "skiff/core/plugin.hpp"
#include "skiff/core/plugins/builtin.hpp"

namespace skiff::plugins {

// A plug-in `name` whose `commands` all answer "<features> are not supported by Skiff".
std::shared_ptr<Plugin> make_unsupported_plugin(std::string_view name, std::string_view features,
                                                CommandNames commands);

}  // namespace skiff::plugins
