#pragma once
// The page's window.ipc over the runtime's window.chrome.webview (channel.js beside this
// header), whose messages the host receives as WebMessageReceived.
#include <string_view>

namespace skiff::win32::webview2 {

extern const std::string_view kChannelScript;

}  // namespace skiff::win32::webview2
