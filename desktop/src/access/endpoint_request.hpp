#pragma once
// The call endpoint's checks: an HTTP request of the page bridge becomes a call request, or is
// answered at once (preflight, wrong method, a failed check).
#include <string_view>
#include <variant>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"

namespace corvanta::access {

// The refusal of a request whose web view is gone.
inline constexpr std::string_view kNoWebviewText = "failed to acquire webview reference";

using EndpointOutcome = std::variant<skiff::CallRequest, skiff::HttpResponse>;

// `webview_found` says whether the web view that sent the request is still there.
EndpointOutcome read_endpoint_request(skiff::HttpRequest request, bool webview_found);

}  // namespace corvanta::access
