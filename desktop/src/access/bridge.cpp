#include "access/bridge.hpp"

#include <algorithm>
#include <memory>

#include "access/channel_message.hpp"
#include "access/endpoint_reply.hpp"
#include "access/endpoint_request.hpp"
#include "access/page_scripts.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/diagnostic_output.hpp"
#include "skiff/core/fatal.hpp"
#include "skiff/core/names.hpp"

namespace corvanta::access {

OriginRules origin_rules(const AppSettings& settings, skiff::SchemeConvention convention) {
  OriginRules rules;
  rules.convention = convention;
  rules.asset_scheme = std::string(skiff::names::kAssetScheme);
  rules.custom_schemes = {std::string(skiff::names::kAssetScheme),
                          std::string(skiff::names::kIpcScheme)};
  if (const auto* url = std::get_if<skiff::Url>(&settings.build.frontend_dist))
    rules.frontend_url = *url;
  // Windows that disagree get http: the pages of the https ones are then refused, never admitted
  // from an address their web view does not serve.
  rules.use_https_scheme = !settings.windows.empty() &&
                           std::all_of(settings.windows.begin(), settings.windows.end(),
                                       [](const auto& window) { return window.use_https_scheme; });
  return rules;
}

Bridge::Bridge(const AccessTable& table, const AppSettings& settings, skiff::Runtime& runtime,
               const skiff::PagePlatform& pages)
    : runtime_(runtime),
      pages_(pages),
      freeze_prototype_(settings.security.freeze_prototype),
      admission_(table, runtime.plugins(), runtime.invoke_key(),
                 origin_rules(settings, pages.convention), {}, skiff::write_diagnostic) {
  // Calls go straight into the bridge; the shell has no sandboxed isolation frame to route
  // them through, so it refuses to start with settings that ask for one.
  if (std::holds_alternative<IsolationPattern>(settings.security.pattern))
    skiff::fatal_stop("the isolation pattern is not supported by Skiff");
  for (const auto& window : settings.windows)
    windows_.push_back({window.label, window.use_https_scheme});
}

std::vector<std::string> Bridge::document_start_scripts(const skiff::WebviewLabel& webview) const {
  bool use_https = false;
  for (const auto& window : windows_) {
    if (window.label == webview.window) use_https = window.use_https_scheme;
  }
  return access::document_start_scripts(
      runtime_.bridge_script(),
      shell_scripts(webview, {pages_.os_name, use_https, freeze_prototype_}),
      runtime_.plugins().all(), pages_.channel_script);
}

void Bridge::handle_endpoint_request(skiff::HttpRequest request, const skiff::WebviewLabel& webview,
                                     std::function<void(skiff::HttpResponse)> respond) {
  const bool found = runtime_.window(webview.window) != nullptr;
  EndpointOutcome outcome = read_endpoint_request(std::move(request), found);
  if (auto* response = std::get_if<skiff::HttpResponse>(&outcome)) {
    respond(std::move(*response));
    return;
  }
  skiff::Runtime& runtime = runtime_;
  // A reply that comes after its document ended is dropped.
  admission_.admit(
      std::move(std::get<skiff::CallRequest>(outcome)), webview,
      [&runtime, document = runtime_.current_document(webview.webview),
       respond = std::move(respond)](skiff::Reply reply) {
        auto response = std::make_shared<skiff::HttpResponse>(call_response(std::move(reply)));
        runtime.post_to_document(document, [respond, response] { respond(std::move(*response)); });
      });
}

void Bridge::handle_channel_message(std::string_view message, const skiff::Url& document_url,
                                    const skiff::WebviewLabel& webview,
                                    std::function<void(std::string script)> evaluate) {
  auto decoded = decode_channel_message(message, document_url);
  if (auto* error = std::get_if<std::string>(&decoded)) {
    evaluate(console_error_script(*error));
    return;
  }
  auto& call = std::get<skiff::CallRequest>(decoded);
  skiff::Runtime& runtime = runtime_;
  // A reply that comes after its document ended is dropped; the script itself runs only in the
  // calling document, should the web view have moved on before the backend reported it.
  skiff::ReplySink reply = [&runtime, evaluate = std::move(evaluate),
                            document = runtime_.current_document(webview.webview),
                            page_document = call.document, callback = call.callback,
                            error = call.error](skiff::Reply value) {
    auto script =
        std::make_shared<std::string>(channel_reply_script(value, page_document, callback, error));
    runtime.post_to_document(document, [evaluate, script] { evaluate(std::move(*script)); });
  };
  if (!runtime_.window(webview.window)) {
    reply(skiff::Reply::failure(std::string(kNoWebviewText)));
    return;
  }
  admission_.admit(std::move(call), webview, std::move(reply));
}

}  // namespace corvanta::access
