#pragma once
// Texts between the opener's UTF-8 and the system's UTF-16.
#include <string>
#include <string_view>

namespace corvanta::opener::windows {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// wchar_t is UTF-16 on Windows: the portable path rules work on std::u16string.
std::u16string to_u16(std::wstring_view wide);
std::wstring from_u16(std::u16string_view text);

}  // namespace corvanta::opener::windows
