#include "skiff/win32/webview2/page_requests.hpp"

#include <utility>

#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/request_filters.hpp"
#include "skiff/win32/webview2/resource_exchange.hpp"

namespace skiff::win32::webview2 {

// The engine would fetch those forms from the loopback interface.
void refuse_unserved_navigation(const AddressRule& rule,
                                ICoreWebView2NavigationStartingEventArgs& args) {
  CoTaskString uri;
  if (FAILED(args.get_Uri(uri.put()))) return;
  if (!may_navigate(rule.classify(to_utf8(uri.str())))) args.put_Cancel(TRUE);
}

void route_web_message(Runtime& runtime, const WebviewLabel& label, ReplyRoutes& replies,
                       ICoreWebView2WebMessageReceivedEventArgs& args) {
  CoTaskString source, message;
  if (FAILED(args.get_Source(source.put()))) return;
  auto document_url = Url::parse(to_utf8(source.str()));
  if (!document_url) return;
  // A message that is not a string reaches the decoder as its JSON text and is refused there.
  if (FAILED(args.TryGetWebMessageAsString(message.put())) &&
      FAILED(args.get_WebMessageAsJson(message.put()))) {
    return;
  }
  bridge::handle_channel_message(runtime, to_utf8(message.str()), *document_url, label,
                                 replies.script_runner());
}

void route_resource_request(Runtime& runtime, const WebviewLabel& label, const AddressRule& rule,
                            ICoreWebView2Environment& environment, ReplyRoutes& replies,
                            ICoreWebView2WebResourceRequestedEventArgs& args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args.get_Request(request.put())) || !request) return;
  HttpRequest http = read_request(*request);
  const AddressKind kind = rule.classify(http.url);
  // The runtime's wildcard matches the whole address: "http://*@skiff.localhost/*" also takes a
  // remote address whose query holds "@skiff.localhost/". Such a request is left to the network
  // untouched, as the runtime sends on every request its handler does not answer.
  if (kind == AddressKind::remote) return;
  if (kind != AddressKind::endpoint) {
    // Every other request the filters let through is answered here: a form of the shell's hosts
    // that it does not serve is refused, never left to whatever listens on the loopback.
    HttpResponse response = kind == AddressKind::local_origin
                                ? runtime.application().serve_local_origin(http, label)
                                : unserved_address_response();
    args.put_Response(make_response(environment, response).get());
    return;
  }
  // The endpoint may answer later (or never, for a wrong invoke key): the deferral keeps the
  // request open until then.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args.GetDeferral(deferral.put())) || !deferral) return;
  bridge::handle_endpoint_request(
      runtime, std::move(http), label,
      replies.hold(ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(&args),
                   std::move(deferral)));
}

Result<void, HRESULT> subscribe_page_requests(ICoreWebView2& webview, Runtime& runtime,
                                              const WebviewLabel& label, const AddressRule& rule,
                                              ComPtr<ICoreWebView2Environment> environment,
                                              std::weak_ptr<ReplyRoutes> replies) {
  EventRegistrationToken token{};
  const HRESULT results[] = {
      webview.add_NewWindowRequested(
          make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
              [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                return args->put_Handled(TRUE);
              })
              .get(),
          &token),
      webview.add_NavigationStarting(
          make_handler<ICoreWebView2NavigationStartingEventHandler>(
              [rule](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                refuse_unserved_navigation(rule, *args);
                return S_OK;
              })
              .get(),
          &token),
      webview.add_WebMessageReceived(
          make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
              [&runtime, label, replies](ICoreWebView2*,
                                         ICoreWebView2WebMessageReceivedEventArgs* args) {
                if (auto routes = replies.lock()) route_web_message(runtime, label, *routes, *args);
                return S_OK;
              })
              .get(),
          &token),
      webview.add_WebResourceRequested(
          make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
              [&runtime, label, rule, environment, replies](
                  ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                if (auto routes = replies.lock())
                  route_resource_request(runtime, label, rule, *environment, *routes, *args);
                return S_OK;
              })
              .get(),
          &token),
  };
  for (HRESULT result : results) {
    if (FAILED(result)) return Failure{result};
  }
  for (const std::string& filter : rule.request_filters()) {
    if (HRESULT result = add_request_filter(webview, filter); FAILED(result)) {
      return Failure{result};
    }
  }
  return {};
}

}  // namespace skiff::win32::webview2
