#pragma once
// The engine's sign-in box for a page behind HTTP authentication closes with Escape, as its
// Cancel does: the engine's own box leaves the key to the web view.
#include <webkit2/webkit2.h>

namespace skiff::gtk {

void close_sign_in_with_escape(WebKitWebView* webview);

}  // namespace skiff::gtk
