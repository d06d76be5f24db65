#pragma once
// Texts of the web view's failures. A failure to create the web view ends the program with
// "Failed to setup app: " followed by one of these.
#include <windows.h>

#include <string>
#include <string_view>

namespace skiff::win32::webview2 {

// "runtime error: failed to create webview: WebView2 error: " + what.
std::string webview_creation_error(std::string_view what);

// What an HRESULT says: the system's message and the code in hexadecimal.
std::string hresult_text(HRESULT result);

// No runtime installed.
inline constexpr std::string_view kRuntimeMissingError =
    "runtime error: Could not find the webview runtime, make sure it is installed";

}  // namespace skiff::win32::webview2
