#pragma once
// The shell's page-side scripts, compiled in from the .js files beside this header.
#include <string_view>

namespace skiff::scripts {

extern const std::string_view kBridgeTemplate;  // bridge.js, with four placeholders
extern const std::string_view kPayloadEncoder;  // payload_encoder.js, inserted verbatim
extern const std::string_view kShellInternals;  // internals.js: flag, internals, event helper
// The frozen window.ipc of each platform: over window.chrome.webview (WebView2) or over the
// WebKit script message handler.
extern const std::string_view kWindowsChannelScript;  // channel_windows.js
extern const std::string_view kLinuxChannelScript;    // channel_linux.js

}  // namespace skiff::scripts
