#pragma once
// Page zoom by the user: Ctrl+wheel, Ctrl+plus/minus/0 and touchpad pinch zoom the page only
// while the window's zoom-hotkeys option is on.
#include <webkit2/webkit2.h>

namespace skiff::gtk {

void apply_zoom_hotkeys(WebKitWebView* webview, bool enabled);

}  // namespace skiff::gtk
