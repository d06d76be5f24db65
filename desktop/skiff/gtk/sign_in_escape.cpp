#include "skiff/gtk/sign_in_escape.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace skiff::gtk {

namespace {

constexpr const char* kSignInKey = "skiff-sign-in";

void forget(WebKitAuthenticationRequest* request, gpointer webview) {
  if (g_object_get_data(G_OBJECT(webview), kSignInKey) == request) {
    g_object_set_data(G_OBJECT(webview), kSignInKey, nullptr);
  }
}

// Runs before the engine's own handler, which then shows its box; the web view holds the
// request until it is answered.
gboolean on_authenticate(WebKitWebView* webview, WebKitAuthenticationRequest* request, gpointer) {
  g_object_set_data_full(G_OBJECT(webview), kSignInKey, g_object_ref(request), g_object_unref);
  g_signal_connect_object(request, "cancelled", G_CALLBACK(forget), webview, G_CONNECT_DEFAULT);
  g_signal_connect_object(request, "authenticated", G_CALLBACK(forget), webview, G_CONNECT_DEFAULT);
  return FALSE;
}

// The web view's child that holds the keyboard focus: the engine's box, the one widget the
// engine puts into the web view.
GtkWidget* focused_child(GtkWidget* webview) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(webview);
  if (!GTK_IS_WINDOW(toplevel)) return nullptr;
  GtkWidget* widget = gtk_window_get_focus(GTK_WINDOW(toplevel));
  while (widget && gtk_widget_get_parent(widget) != webview) widget = gtk_widget_get_parent(widget);
  return widget;
}

// The box's fields leave Escape to their containers, the web view among them.
gboolean on_key(GtkWidget* webview, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  auto* request =
      static_cast<WebKitAuthenticationRequest*>(g_object_get_data(G_OBJECT(webview), kSignInKey));
  GtkWidget* box = focused_child(webview);
  if (!request || !box) return FALSE;
  // What the box's Cancel does: on without a user name, so that the engine shows the page the
  // server sent with its refusal, and the box goes.
  webkit_authentication_request_authenticate(request, nullptr);
  gtk_widget_destroy(box);
  return TRUE;
}

}  // namespace

void close_sign_in_with_escape(WebKitWebView* webview) {
  g_signal_connect(webview, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  g_signal_connect(webview, "key-press-event", G_CALLBACK(on_key), nullptr);
}

}  // namespace skiff::gtk
