#include "skiff/gtk/schemes.hpp"

#include <string>

#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/names.hpp"
#include "skiff/gtk/scheme_request.hpp"
#include "skiff/gtk/webview_label.hpp"

namespace skiff::gtk {

namespace {

WebviewLabel caller_of(WebKitURISchemeRequest* request) {
  const WebviewLabel* label = find_webview_label(webkit_uri_scheme_request_get_web_view(request));
  return label ? *label : WebviewLabel{};
}

void serve_local_origin(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  HttpResponse response =
      runtime.application().serve_local_origin(read_scheme_request(request), caller_of(request));
  scheme_responder(request)(std::move(response));
}

void serve_call_endpoint(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  bridge::handle_endpoint_request(runtime, read_scheme_request(request), caller_of(request),
                                  scheme_responder(request));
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
