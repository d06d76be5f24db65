#pragma once
// Text between the runtime's UTF-16 and the shell's UTF-8.
#include <string>
#include <string_view>

namespace skiff::win32::webview2 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace skiff::win32::webview2
