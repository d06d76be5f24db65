#pragma once
// Downloads: saved to the user's Downloads folder and shown in a bar at the bottom of the
// window (the engine has no download interface of its own), which offers to open a saved file
// or show it in its folder.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "skiff/core/application.hpp"

namespace skiff::gtk {

// Decides where every download of the context goes and reports it to its web view's bar.
void save_downloads_to_user_folder(WebKitWebContext* context);

// Adds the bar that shows the latest download of `webview` over the overlay's lower edge; the
// application opens or shows the saved file.
void add_download_bar(GtkOverlay* overlay, WebKitWebView* webview, Application& application);

}  // namespace skiff::gtk
