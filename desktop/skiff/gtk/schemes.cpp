#include "skiff/gtk/schemes.hpp"

#include <string>

#include "skiff/core/address_rule.hpp"
#include "skiff/core/bridge/endpoint_reply.hpp"
#include "skiff/core/bridge/endpoint_request.hpp"
#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/names.hpp"
#include "skiff/gtk/endpoint_requests.hpp"
#include "skiff/gtk/scheme_request.hpp"
#include "skiff/gtk/webview_label.hpp"

namespace skiff::gtk {

namespace {

WebviewLabel caller_of(WebKitURISchemeRequest* request) {
  const WebviewLabel* label = find_webview_label(webkit_uri_scheme_request_get_web_view(request));
  return label ? *label : WebviewLabel{};
}

// The engine hands every address of a custom scheme to its handler: any host, port or user
// name. Each handler answers only the form the shell serves and refuses the others, so that no
// page lives at an address the shell would not call its own.
AddressKind served_kind(const HttpRequest& request) {
  static const AddressRule rule(false, SchemeConvention::linux_custom_scheme);
  return rule.classify(request.url);
}

void serve_local_origin(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  HttpRequest http = read_scheme_request(request);
  if (served_kind(http) != AddressKind::local_origin) {
    scheme_responder(request)(unserved_address_response());
    return;
  }
  scheme_responder(request)(runtime.application().serve_local_origin(http, caller_of(request)));
}

void serve_call_endpoint(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  HttpRequest http = read_scheme_request(request);
  if (served_kind(http) != AddressKind::endpoint) {
    scheme_responder(request)(unserved_address_response());
    return;
  }
  auto body = read_scheme_body(request, bridge::kMaxCallBodyBytes);
  if (!body) {
    scheme_responder(request)(bridge::request_failure_response(bridge::kBodyTooLargeText));
    return;
  }
  http.body = std::move(*body);
  bridge::handle_endpoint_request(runtime, std::move(http), caller_of(request),
                                  endpoint_reply_path(request));
}

void register_scheme(WebKitWebContext* context, std::string_view name,
                     WebKitURISchemeRequestCallback handler, Runtime& runtime) {
  std::string scheme(name);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handler, &runtime, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace

void register_custom_schemes(WebKitWebContext* context, Runtime& runtime) {
  register_scheme(context, names::kAssetScheme, serve_local_origin, runtime);
  register_scheme(context, names::kIpcScheme, serve_call_endpoint, runtime);
}

}  // namespace skiff::gtk
