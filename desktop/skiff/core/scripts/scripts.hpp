#pragma once
// The shell's page-side scripts, compiled in from the .js files beside this header.
#include <string_view>

namespace skiff::scripts {

extern const std::string_view kBridgeTemplate;   // bridge.js, with four placeholders
extern const std::string_view kPayloadEncoder;   // payload_encoder.js, inserted verbatim
extern const std::string_view kShellInternals;   // internals.js: flag, internals, event helper
extern const std::string_view kChannelScript;    // channel.js: the frozen window.ipc

}  // namespace skiff::scripts
