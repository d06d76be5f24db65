#pragma once
// The web view's page events, translated once from WebKitGTK's signals (one handler per signal)
// and handed to the core's stream, whose answer the web view then obeys: the document ends,
// connection recovery and the log all hear them from there.
#include <webkit2/webkit2.h>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

void report_page_events(WebKitWebView* webview, Runtime& runtime, const WebviewLabel& label);

}  // namespace skiff::gtk
