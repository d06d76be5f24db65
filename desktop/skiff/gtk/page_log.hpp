#pragma once
// What the web view tells the diagnostics log: the first navigation's result, failed
// navigations and ended page processes. Addresses are logged without query and fragment.
#include <webkit2/webkit2.h>

namespace skiff::gtk {

void log_page_events(WebKitWebView* webview);

// The start lines of the system and the web view runtime.
void log_platform();

}  // namespace skiff::gtk
