#pragma once
// The shell's page-side scripts, compiled in from the .js files beside this header. Their
// placeholders ("__INTERNALS_GLOBAL__", ...) are filled in by page_scripts.cpp.
#include <string_view>

namespace skiff::scripts {

extern const std::string_view kBridgeTemplate;  // bridge.js: the page bridge's transports
extern const std::string_view kPayloadEncoder;  // payload_encoder.js, inserted verbatim
extern const std::string_view kShellInternals;  // internals.js: flag, internals, event helper

}  // namespace skiff::scripts
