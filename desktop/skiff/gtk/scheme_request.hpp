#pragma once
// Translation between a request of the web view to a custom scheme and the shell's
// HttpRequest and HttpResponse.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "skiff/core/http.hpp"

namespace skiff::gtk {

// Method, address and headers of the request; its body is read apart.
HttpRequest read_scheme_request(WebKitURISchemeRequest* request);

// The request's body, or nothing when it holds more than `max_bytes`: reading stops soon after.
std::optional<std::vector<std::uint8_t>> read_scheme_body(WebKitURISchemeRequest* request,
                                                          std::size_t max_bytes);

// Completes the request with the response (window thread).
void finish_scheme_request(WebKitURISchemeRequest* request, const HttpResponse& response);

// Answers the request with the response. The returned function may be called later (window
// thread); the request is kept alive until then. Copies of it may be let go on any thread: the
// request is released on the window thread.
std::function<void(HttpResponse)> scheme_responder(WebKitURISchemeRequest* request);

}  // namespace skiff::gtk
