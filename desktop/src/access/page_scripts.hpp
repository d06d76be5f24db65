#pragma once
// The scripts that run at the start of every document of a web view, in order: the page
// bridge, the shell's own scripts, each plug-in's page script, and the message channel.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/ipc.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::access {

struct ShellScriptSettings {
  std::string_view os_name;       // "windows" or "linux"
  bool use_https_scheme = false;  // the local origin's scheme on Windows
  bool freeze_prototype = false;
};

// The shell's own scripts for one web view: "Object.freeze(Object.prototype)" when prototype
// freezing is on, then the flag, the internals object and the event-listener helper.
std::vector<std::string> shell_scripts(const skiff::WebviewLabel& webview,
                                       const ShellScriptSettings& settings);

// A plug-in's page script as it is injected: in a function of its own.
std::string wrap_plugin_script(std::string_view script);

std::vector<std::string> document_start_scripts(
    std::string_view bridge_script, std::vector<std::string> shell,
    const std::vector<std::shared_ptr<skiff::Plugin>>& plugins, std::string_view channel_script);

}  // namespace corvanta::access
