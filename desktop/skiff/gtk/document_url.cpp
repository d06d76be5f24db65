#include "skiff/gtk/document_url.hpp"

#include <string>

namespace skiff::gtk {

namespace {

constexpr const char* kDocumentUrlKey = "skiff-document-url";
constexpr const char* kNavigationPendingKey = "skiff-navigation-pending";

void set_navigation_pending(WebKitWebView* webview, bool pending) {
  g_object_set_data(G_OBJECT(webview), kNavigationPendingKey, GINT_TO_POINTER(pending ? 1 : 0));
}

void remember_current_uri(WebKitWebView* webview) {
  const char* uri = webkit_web_view_get_uri(webview);
  g_object_set_data_full(G_OBJECT(webview), kDocumentUrlKey, g_strdup(uri ? uri : ""), g_free);
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port_or_default() == b.port_or_default();
}

}  // namespace

void navigation_started(WebKitWebView* webview) {
  set_navigation_pending(webview, true);
}

void document_committed(WebKitWebView* webview) {
  set_navigation_pending(webview, false);
  remember_current_uri(webview);
}

void navigation_ended(WebKitWebView* webview) {
  set_navigation_pending(webview, false);
}

bool navigation_pending(WebKitWebView* webview) {
  return g_object_get_data(G_OBJECT(webview), kNavigationPendingKey) != nullptr;
}

// Same-document navigations (fragment, history.pushState) change the address without a new
// commit and never leave the document's origin. An address of another origin belongs to a
// navigation that has not committed yet and is taken only at its commit.
void address_changed(WebKitWebView* webview) {
  auto committed = document_url(webview);
  const char* uri = webkit_web_view_get_uri(webview);
  if (!committed || !uri) return;
  if (auto current = Url::parse(uri); current && same_origin(*committed, *current))
    remember_current_uri(webview);
}

std::optional<Url> document_url(WebKitWebView* webview) {
  const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(webview), kDocumentUrlKey));
  if (!uri || !*uri) return std::nullopt;
  auto url = Url::parse(uri);
  if (!url) return std::nullopt;
  return *std::move(url);
}

}  // namespace skiff::gtk
