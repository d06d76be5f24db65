#pragma once
// Connection recovery of a web view: a failed top-level load shows the connection page, a dead
// page process is reloaded (or, when it keeps dying, the connection page shows). The rules are
// the core's; this file reports the engine's events to it and navigates.
#include <webkit2/webkit2.h>

#include <string>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// Does nothing for a window without a connection page.
void recover_connection(WebKitWebView* webview, Runtime& runtime, const std::string& window);

}  // namespace skiff::gtk
