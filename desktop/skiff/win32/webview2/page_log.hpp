#pragma once
// What the web view tells the diagnostics log: the first navigation's result, failed
// navigations with their web error status, and failed runtime processes. Addresses are logged
// without query and fragment.
#include <string>

#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// Subscribes the log to the web view's NavigationCompleted and ProcessFailed events; the first
// failed subscription's result, else S_OK.
HRESULT log_page_events(ICoreWebView2* webview);

// "cannot connect (web error status 12)" and the like.
std::string web_error_text(int status);
// "the render process exited (process failed kind 1)" and the like.
std::string process_failure_text(int kind);

}  // namespace skiff::win32::webview2
