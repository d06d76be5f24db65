#pragma once
// Responses made by the stand-in's environment, and what they hold.
#include <nlohmann/json.hpp>

#include "skiff/win32/webview2/interfaces.hpp"

namespace standin {

using namespace skiff::win32::webview2;

ICoreWebView2WebResourceResponse* make_response(IStream* content, int status, LPCWSTR reason,
                                                LPCWSTR headers);

// Status, reason phrase, headers text and body (as text) of a response made above.
nlohmann::json describe_response(ICoreWebView2WebResourceResponse* response);

}  // namespace standin
