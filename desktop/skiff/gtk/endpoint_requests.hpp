#pragma once
// The call-endpoint requests of a web view, held open by the core's held calls until their
// calls are answered: an unanswered one is completed past the bound of its document, when its
// document ends, or when the web view goes.
#include <webkit2/webkit2.h>

#include <functional>

#include "skiff/core/http.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// Keeps the web view's held requests from its creation on.
void hold_endpoint_requests(WebKitWebView* webview, Runtime& runtime, const WebviewLabel& label);

// The reply path of an endpoint request: held by its web view's held calls, or, for a request of
// a web view that has none (gone, or not the shell's), answered directly.
std::function<void(HttpResponse)> endpoint_reply_path(WebKitURISchemeRequest* request);

}  // namespace skiff::gtk
