#pragma once
// Downloads: saved to the user's Downloads folder and shown in a bar at the bottom of the
// window (the engine has no download interface of its own).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// Decides where every download of the context goes and reports it to its web view's bar.
void save_downloads_to_user_folder(WebKitWebContext* context);

// Adds the bar that shows the latest download of `webview` over the overlay's lower edge.
void add_download_bar(GtkOverlay* overlay, WebKitWebView* webview);

}  // namespace skiff::gtk
