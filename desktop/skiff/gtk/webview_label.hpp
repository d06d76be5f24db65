#pragma once
// Which window and web view a WebKit web view is: attached to the widget when it is created,
// read by the scheme handlers and the message channel to name the caller.
#include <webkit2/webkit2.h>

#include "skiff/core/ipc.hpp"

namespace skiff::gtk {

void attach_webview_label(WebKitWebView* webview, WebviewLabel label);

// The label attached to the web view, or nothing for a web view the shell did not create.
const WebviewLabel* find_webview_label(WebKitWebView* webview);

}  // namespace skiff::gtk
