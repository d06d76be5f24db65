#pragma once
// Translation between a request of the web view to a custom scheme and the shell's
// HttpRequest and HttpResponse.
#include <webkit2/webkit2.h>

#include <functional>

#include "skiff/core/http.hpp"

namespace skiff::gtk {

// Method, address, headers and body of the request.
HttpRequest read_scheme_request(WebKitURISchemeRequest* request);

// Answers the request with the response. The returned function may be called later (window
// thread); the request is kept alive until then. Copies of it may be let go on any thread: the
// request is released on the window thread.
std::function<void(HttpResponse)> scheme_responder(WebKitURISchemeRequest* request);

}  // namespace skiff::gtk
