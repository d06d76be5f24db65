#pragma once
// Find in page: Ctrl+F, when the page did not take the key itself, opens a small bar at the top
// of the web view. Typing finds and counts the matches, Enter and Shift+Enter go to the next and
// previous one, Esc closes the bar and takes the highlight away.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// Adds the find bar of `webview` over the overlay's upper edge.
void add_find_bar(GtkOverlay* overlay, WebKitWebView* webview);

}  // namespace skiff::gtk
