#include "skiff/gtk/webview.hpp"

#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/gtk/client_certificates.hpp"
#include "skiff/gtk/endpoint_requests.hpp"
#include "skiff/gtk/file_drop.hpp"
#include "skiff/gtk/navigation_keys.hpp"
#include "skiff/gtk/page_events.hpp"
#include "skiff/gtk/permissions.hpp"
#include "skiff/gtk/settings.hpp"
#include "skiff/gtk/sign_in_escape.hpp"
#include "skiff/gtk/user_content.hpp"
#include "skiff/gtk/webview_label.hpp"
#include "skiff/gtk/zoom.hpp"

namespace skiff::gtk {

namespace {

// Every request for a new window (a link with target "_blank" that no script took over,
// window.open) opens nothing.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

}  // namespace

WebKitWebView* create_webview(WebKitWebContext* context, const WindowSpec& window_spec,
                              Runtime& runtime) {
  WebviewLabel label{window_spec.label, window_spec.label};
  auto content = user_content(bridge::document_start_scripts(runtime, label, kChannelScript));
  auto settings = webview_settings(window_spec);
  auto policies = webview_policies();

  auto* webview = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                   content.get(), "settings", settings.get(), "website-policies", policies.get(),
                   "is-ephemeral", gboolean(window_spec.incognito), nullptr));

  attach_webview_label(webview, label);
  report_page_events(webview, runtime, label);
  hold_endpoint_requests(webview, runtime, label);
  connect_message_channel(content.get(), webview, runtime, label);
  g_signal_connect(webview, "create", G_CALLBACK(refuse_new_window), nullptr);
  answer_permission_requests(webview);
  answer_certificate_requests(webview);
  if (window_spec.drag_drop_enabled) report_file_drops(webview, runtime, label.webview);
  apply_zoom_hotkeys(webview, window_spec.zoom_hotkeys_enabled);
  add_navigation_keys(webview);
  close_sign_in_with_escape(webview);
  return webview;
}

}  // namespace skiff::gtk
