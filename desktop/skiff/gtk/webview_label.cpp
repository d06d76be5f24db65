#include "skiff/gtk/webview_label.hpp"

namespace skiff::gtk {

namespace {
constexpr const char* kLabelKey = "skiff-webview-label";
}  // namespace

void attach_webview_label(WebKitWebView* webview, WebviewLabel label) {
  g_object_set_data_full(G_OBJECT(webview), kLabelKey, new WebviewLabel(std::move(label)),
                         [](gpointer data) { delete static_cast<WebviewLabel*>(data); });
}

const WebviewLabel* find_webview_label(WebKitWebView* webview) {
  if (!webview) return nullptr;
  return static_cast<const WebviewLabel*>(g_object_get_data(G_OBJECT(webview), kLabelKey));
}

}  // namespace skiff::gtk
