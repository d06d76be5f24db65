#include "skiff/win32/webview2/errors.hpp"

#include <cstdio>

#include "skiff/core/os_error.hpp"

namespace skiff::win32::webview2 {

std::string webview_creation_error(std::string_view what) {
  return "runtime error: failed to create webview: WebView2 error: " + std::string(what);
}

std::string hresult_text(HRESULT result) {
  std::string message = os_error_message(DWORD(result));
  while (message.ends_with('.')) message.pop_back();
  if (message.empty()) message = "Unknown error";
  char code[32];
  std::snprintf(code, sizeof code, " (HRESULT 0x%08lX)", static_cast<unsigned long>(result));
  return message + code;
}

}  // namespace skiff::win32::webview2
