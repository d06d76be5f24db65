#pragma once
// The shell's own plug-ins: app, event, image, menu, path, resources, tray, webview, window.
#include <memory>
#include <vector>

#include "skiff/core/plugin.hpp"

namespace skiff {

std::vector<std::shared_ptr<Plugin>> builtin_plugins();

}  // namespace skiff
