#pragma once
// Requests the web view hands to our resource handler, as the shell's HTTP records, and the
// shell's responses as the runtime's response objects.
#include <string>

#include "skiff/core/http.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// Method, URL, every header in order, and the whole body (empty when the request has none).
HttpRequest read_request(ICoreWebView2WebResourceRequest& request);

// The response object for `response`: status, its reason phrase, headers and body.
ComPtr<ICoreWebView2WebResourceResponse> make_response(ICoreWebView2Environment& environment,
                                                       const HttpResponse& response);

// Headers in the runtime's text form: "Name: value" lines separated by CR LF.
std::wstring headers_text(const Headers& headers);

// The standard reason phrase of a status ("OK", "Method Not Allowed"); empty for others.
std::wstring reason_phrase(int status);

}  // namespace skiff::win32::webview2
