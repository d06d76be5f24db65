#pragma once
// The call endpoint's HTTP replies. Every one carries the CORS headers that let a page of any
// origin read it, the reply-status header among them.
#include <string_view>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"

namespace skiff::bridge {

// OPTIONS: 200, empty, "Access-Control-Allow-Headers: *".
HttpResponse preflight_response();
// Any method but POST and OPTIONS: 405 with "only POST and OPTIONS are allowed".
HttpResponse method_not_allowed_response();
// A request that fails a check: 500, the text as plain text.
HttpResponse request_failure_response(std::string_view text);
// What completes a request whose call got no answer, once the shell lets it go (its document
// ended, or it held too many): 503 without the CORS headers, so that no page can read it and the
// page's fetch fails as if the network had.
HttpResponse unanswered_call_response();
// The reply to a call: 200, the reply-status header "ok" or "error", JSON or raw bytes.
HttpResponse call_response(Reply reply);

}  // namespace skiff::bridge
