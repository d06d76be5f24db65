#pragma once
// The call endpoint's checks: an HTTP request of the page bridge becomes a call request, or is
// answered at once (preflight, wrong method, a failed check).
#include <string_view>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/result.hpp"

namespace skiff::bridge {

// The refusal of a request whose web view is gone.
inline constexpr std::string_view kNoWebviewText = "failed to acquire webview reference";

// The call, or the response that answers the request at once. `webview_found` says whether
// the web view that sent the request is still there.
Result<CallRequest, HttpResponse> read_endpoint_request(HttpRequest request, bool webview_found);

}  // namespace skiff::bridge
