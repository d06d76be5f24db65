#include "skiff/gtk/document_url.hpp"

#include <string>

namespace skiff::gtk {

namespace {

constexpr const char* kDocumentUrlKey = "skiff-document-url";

void remember_current_uri(WebKitWebView* webview) {
  const char* uri = webkit_web_view_get_uri(webview);
  g_object_set_data_full(G_OBJECT(webview), kDocumentUrlKey, g_strdup(uri ? uri : ""), g_free);
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) remember_current_uri(webview);
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port_or_default() == b.port_or_default();
}

// Same-document navigations (fragment, history.pushState) change the address without a new
// commit and never leave the document's origin. An address of another origin belongs to a
// navigation that has not committed yet and is taken only at its commit.
void on_uri_changed(WebKitWebView* webview, GParamSpec*, gpointer) {
  auto committed = document_url(webview);
  const char* uri = webkit_web_view_get_uri(webview);
  if (!committed || !uri) return;
  if (auto current = Url::parse(uri); current && same_origin(*committed, *current))
    remember_current_uri(webview);
}

}  // namespace

void track_document_url(WebKitWebView* webview) {
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(webview, "notify::uri", G_CALLBACK(on_uri_changed), nullptr);
}

std::optional<Url> document_url(WebKitWebView* webview) {
  const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(webview), kDocumentUrlKey));
  if (!uri || !*uri) return std::nullopt;
  auto url = Url::parse(uri);
  if (!url) return std::nullopt;
  return *std::move(url);
}

}  // namespace skiff::gtk
