#include "skiff/gtk/endpoint_requests.hpp"

#include <memory>

#include "skiff/core/bridge/held_calls.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/gtk/scheme_request.hpp"

namespace skiff::gtk {

namespace {

constexpr char kHeldCallsKey[] = "skiff-held-calls";

struct Holder {
  std::shared_ptr<bridge::HeldCalls> calls;
};

Holder* holder_of(WebKitWebView* webview) {
  return static_cast<Holder*>(g_object_get_data(G_OBJECT(webview), kHeldCallsKey));
}

// After the page events' own handler, which ends the document in the runtime.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* holder = static_cast<Holder*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && holder->calls) holder->calls->document_ended();
}

// The requests are completed while the web view is still there.
void on_destroyed(GtkWidget*, gpointer data) {
  static_cast<Holder*>(data)->calls.reset();
}

}  // namespace

void hold_endpoint_requests(WebKitWebView* webview, Runtime& runtime, const WebviewLabel& label) {
  auto* holder = new Holder{std::make_shared<bridge::HeldCalls>(runtime, label.webview)};
  g_object_set_data_full(G_OBJECT(webview), kHeldCallsKey, holder,
                         [](gpointer data) { delete static_cast<Holder*>(data); });
  g_signal_connect_after(webview, "load-changed", G_CALLBACK(on_load_changed), holder);
  g_signal_connect(webview, "destroy", G_CALLBACK(on_destroyed), holder);
}

std::function<void(HttpResponse)> endpoint_reply_path(WebKitURISchemeRequest* request) {
  WebKitWebView* webview = webkit_uri_scheme_request_get_web_view(request);
  Holder* holder = webview ? holder_of(webview) : nullptr;
  if (!holder || !holder->calls) return scheme_responder(request);
  auto held = std::make_shared<GObjectRef<WebKitURISchemeRequest>>(retain(request));
  return holder->calls->hold(
      [held](const HttpResponse& response) { finish_scheme_request(held->get(), response); });
}

}  // namespace skiff::gtk
