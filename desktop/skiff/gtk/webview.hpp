#pragma once
// The web view of a window: engine settings, document-start scripts, message channel and the
// handling of the engine's events (new windows, permissions, drops, zoom). Closing belongs to the
// window.
#include <webkit2/webkit2.h>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// A new web view (a floating widget) for the window of `window_spec`; nothing is loaded yet.
WebKitWebView* create_webview(WebKitWebContext* context, const WindowSpec& window_spec,
                              Runtime& runtime);

}  // namespace skiff::gtk
