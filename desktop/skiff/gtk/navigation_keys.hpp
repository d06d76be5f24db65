#pragma once
// The browser's keys for the web view, so that every page has a way back (the engine's PDF
// viewer too): F5 and Ctrl+R reload and Ctrl+P opens the engine's print dialog (as
// window.print() does), each only when the page did not take the key itself. Alt+Left and
// Alt+Right and the mouse's back and forward buttons go back and forward in the web view's
// history; the engine reports those as its own whatever the page did (an arrow key scrolls, a
// mouse button is the page's), so the shell takes them before the page.
#include <webkit2/webkit2.h>

namespace skiff::gtk {

void add_navigation_keys(WebKitWebView* webview);

}  // namespace skiff::gtk
