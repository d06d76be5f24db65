#include "skiff/gtk/zoom.hpp"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

namespace skiff::gtk {

namespace {

constexpr double kZoomStep = 1.1;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;

void zoom_by(WebKitWebView* webview, double factor) {
  double level = std::clamp(webkit_web_view_get_zoom_level(webview) * factor, kMinZoom, kMaxZoom);
  webkit_web_view_set_zoom_level(webview, level);
}

gboolean zoom_keys(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  auto* webview = WEBKIT_WEB_VIEW(widget);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      zoom_by(webview, kZoomStep);
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      zoom_by(webview, 1 / kZoomStep);
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(webview, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean zoom_wheel(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  auto* webview = WEBKIT_WEB_VIEW(widget);
  if (event->direction == GDK_SCROLL_UP) zoom_by(webview, kZoomStep);
  if (event->direction == GDK_SCROLL_DOWN) zoom_by(webview, 1 / kZoomStep);
  if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0)
    zoom_by(webview, event->delta_y < 0 ? kZoomStep : 1 / kZoomStep);
  return TRUE;
}

// The engine turns touchpad pinch gestures into page zoom by itself; they are swallowed here.
gboolean swallow_pinch(GtkWidget*, GdkEvent* event, gpointer) {
  return event->type == GDK_TOUCHPAD_PINCH;
}

}  // namespace

void apply_zoom_hotkeys(WebKitWebView* webview, bool enabled) {
  if (enabled) {
    g_signal_connect(webview, "key-press-event", G_CALLBACK(zoom_keys), nullptr);
    g_signal_connect(webview, "scroll-event", G_CALLBACK(zoom_wheel), nullptr);
  } else {
    g_signal_connect(webview, "event", G_CALLBACK(swallow_pinch), nullptr);
  }
}

}  // namespace skiff::gtk
