#pragma once
// The shell's texts are UTF-8; the Windows API takes UTF-16.
#include <string>
#include <string_view>

namespace skiff::win32 {

std::wstring to_wide(std::string_view text);
std::string to_utf8(std::wstring_view text);

}  // namespace skiff::win32
