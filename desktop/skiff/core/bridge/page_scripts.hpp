#pragma once
// The scripts that run at the start of every document of a web view, in order: the page
// bridge, the shell's own scripts, each plug-in's page script, and the message channel. Every
// fixed name the shell's scripts share with it (globals, headers, keys, the channel command) is
// written into them from `names.hpp`; no script spells one itself.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/plugin.hpp"

namespace skiff::bridge {

// The script with each of the shell's names written in for its placeholder, as a string
// literal ("__INTERNALS_GLOBAL__" becomes "\"__SKIFF_INTERNALS__\"").
std::string with_shared_names(std::string_view script);

// The address the page bridge posts calls to, up to the command: "ipc://localhost/" on Linux,
// "http://ipc.localhost/" (or https, as the web view serves its custom schemes) on Windows.
std::string endpoint_address(SchemeConvention convention, bool use_https_scheme);

// The page bridge script with the payload encoder, the endpoint's address and the invoke key.
std::string render_bridge_script(std::string_view invoke_key, std::string_view endpoint);

struct ShellScriptSettings {
  std::string_view os_name;       // "windows" or "linux"
  bool use_https_scheme = false;  // the local origin's scheme on Windows
  bool freeze_prototype = false;
};

// The shell's own scripts for one web view: "Object.freeze(Object.prototype)" when prototype
// freezing is on, then the flag, the internals object and the event-listener helper.
std::vector<std::string> shell_scripts(const WebviewLabel& webview,
                                       const ShellScriptSettings& settings);

// A plug-in's page script as it is injected: as written, in a function of its own. The shell's
// placeholders are not filled in a plug-in's text: a plug-in that needs a shared name writes it
// in itself (with_shared_names).
std::string wrap_plugin_script(std::string_view script);

// `channel_script`: the backend's window.ipc over its engine's message channel.
std::vector<std::string> document_start_scripts(std::string_view bridge_script,
                                                std::vector<std::string> shell,
                                                const std::vector<std::shared_ptr<Plugin>>& plugins,
                                                std::string_view channel_script);

}  // namespace skiff::bridge
