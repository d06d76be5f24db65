#include "skiff/win32/webview2/errors.hpp"

#include <cstdio>

#include "skiff/win32/webview2/text.hpp"

namespace skiff::win32::webview2 {

std::string webview_creation_error(std::string_view what) {
  return "runtime error: failed to create webview: WebView2 error: " + std::string(what);
}

std::string hresult_text(HRESULT result) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = length && buffer ? to_utf8(std::wstring_view(buffer, length)) : "";
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Unknown error";
  char code[32];
  std::snprintf(code, sizeof code, " (HRESULT 0x%08lX)", static_cast<unsigned long>(result));
  return message + code;
}

}  // namespace skiff::win32::webview2
