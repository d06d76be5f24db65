#pragma once
// The shell's own plug-ins: app, event, image, menu, path, resources, tray, webview, window.
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "skiff/core/plugin.hpp"

namespace skiff {

// The app plug-in's command that reports the version of the Skiff shell itself.
inline constexpr std::string_view kShellVersionCommand = "skiff_version";

// The command names of one plug-in, without the "plugin:NAME|" prefix.
using CommandNames = std::span<const std::string_view>;
// The commands the application lists for a plug-in (its access table); empty for none.
using CommandNamesOf = std::function<CommandNames(std::string_view plugin)>;

// The plug-ins that refuse every command (image, menu, tray) carry the commands `listed` names
// for them: the list is the application's, written once.
std::vector<std::shared_ptr<Plugin>> builtin_plugins(const CommandNamesOf& listed);

}  // namespace skiff
