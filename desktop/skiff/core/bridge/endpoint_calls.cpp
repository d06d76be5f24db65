#include "skiff/core/bridge/endpoint_calls.hpp"

namespace skiff::bridge {

EndpointCalls::Key EndpointCalls::key_of(const WebviewLabel& webview, const CallRequest& call) {
  return {webview.webview, call.document, call.callback};
}

void EndpointCalls::remember(const WebviewLabel& webview, const CallRequest& call) {
  if (call.document.empty()) return;
  Key key = key_of(webview, call);
  if (!calls_.insert(key).second) return;
  oldest_first_.push_back(std::move(key));
  if (oldest_first_.size() <= kRemembered) return;
  calls_.erase(oldest_first_.front());
  oldest_first_.pop_front();
}

bool EndpointCalls::contains(const WebviewLabel& webview, const CallRequest& call) const {
  return calls_.contains(key_of(webview, call));
}

}  // namespace skiff::bridge
