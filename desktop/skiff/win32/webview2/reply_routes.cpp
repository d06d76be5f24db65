#include "skiff/win32/webview2/reply_routes.hpp"

#include <utility>

#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/resource_exchange.hpp"

namespace skiff::win32::webview2 {

ReplyRoutes::ReplyRoutes(Runtime& runtime, std::string webview_label,
                         ComPtr<ICoreWebView2Environment> environment,
                         ComPtr<ICoreWebView2> webview)
    : environment_(std::move(environment)),
      webview_(std::move(webview)),
      held_(std::make_shared<bridge::HeldCalls>(runtime, std::move(webview_label))) {}

ReplyRoutes::~ReplyRoutes() = default;

std::function<void(HttpResponse)> ReplyRoutes::hold(
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
    ComPtr<ICoreWebView2Deferral> deferral) {
  return held_->hold([environment = environment_, args = std::move(args),
                      deferral = std::move(deferral)](const HttpResponse& response) {
    args->put_Response(make_response(*environment, response).get());
    deferral->Complete();
  });
}

void ReplyRoutes::document_ended() {
  held_->document_ended();
}

std::function<void(std::string)> ReplyRoutes::script_runner() {
  return [routes = weak_from_this()](std::string script) {
    if (auto live = routes.lock()) live->webview_->ExecuteScript(to_wide(script).c_str(), nullptr);
  };
}

}  // namespace skiff::win32::webview2
