#include "skiff/gtk/navigation_keys.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {

namespace {

// The mouse's side buttons as X11 and GDK number them.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

void print(WebKitWebView* webview) {
  auto operation = adopt(webkit_print_operation_new(webview));
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(webview));
  webkit_print_operation_run_dialog(operation.get(),
                                    gtk_widget_is_toplevel(window) ? GTK_WINDOW(window) : nullptr);
}

bool is_control(const GdkEventKey* event, guint key) {
  return (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_CONTROL_MASK &&
         gdk_keyval_to_lower(event->keyval) == key;
}

// Connected after the web view's own handler: the engine sends every key to the page first and
// emits it here again only when the page did not handle it.
gboolean on_key_left_by_page(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* webview = WEBKIT_WEB_VIEW(widget);
  const bool plain = !(event->state & gtk_accelerator_get_default_mod_mask());
  if ((plain && event->keyval == GDK_KEY_F5) || is_control(event, GDK_KEY_r)) {
    webkit_web_view_reload(webview);
  } else if (is_control(event, GDK_KEY_p)) {
    print(webview);
  } else {
    return FALSE;
  }
  return TRUE;
}

// Connected before the web view's own handler: the engine takes every arrow key for its own
// scrolling, whatever the page did with it, and so never leaves Alt+Left or Alt+Right.
gboolean on_history_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_MOD1_MASK) return FALSE;
  auto* webview = WEBKIT_WEB_VIEW(widget);
  switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      webkit_web_view_go_back(webview);
      return TRUE;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      webkit_web_view_go_forward(webview);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean on_button_pressed(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  auto* webview = WEBKIT_WEB_VIEW(widget);
  if (event->button == kBackButton) {
    webkit_web_view_go_back(webview);
  } else if (event->button == kForwardButton) {
    webkit_web_view_go_forward(webview);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void add_navigation_keys(WebKitWebView* webview) {
  g_signal_connect(webview, "key-press-event", G_CALLBACK(on_history_key), nullptr);
  g_signal_connect_after(webview, "key-press-event", G_CALLBACK(on_key_left_by_page), nullptr);
  g_signal_connect(webview, "button-press-event", G_CALLBACK(on_button_pressed), nullptr);
}

}  // namespace skiff::gtk
