#pragma once
// The call endpoint's checks: an HTTP request of the page bridge becomes a call request, or is
// answered at once (preflight, wrong method, a failed check).
#include <cstddef>
#include <string_view>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/result.hpp"

namespace skiff::bridge {

// The refusal of a request whose web view is gone.
inline constexpr std::string_view kNoWebviewText = "failed to acquire webview reference";

// The largest body a call may carry: far above any honest call's arguments (JSON of a few
// kilobytes), small enough that the requests one document may hold stay within a few tens of
// megabytes. A transport refuses a larger body before reading it, as a failed check with this
// text.
inline constexpr std::size_t kMaxCallBodyBytes = 1024 * 1024;
inline constexpr std::string_view kBodyTooLargeText = "request body too large";

// The call, or the response that answers the request at once. `webview_found` says whether
// the web view that sent the request is still there.
Result<CallRequest, HttpResponse> read_endpoint_request(HttpRequest request, bool webview_found);

}  // namespace skiff::bridge
