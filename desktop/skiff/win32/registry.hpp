#pragma once
// Reading single registry values.
#include <windows.h>

#include <optional>

namespace skiff::win32 {

// A DWORD value; nothing when the key or the value is missing or the value has another type.
std::optional<DWORD> read_dword(HKEY root, const wchar_t* subkey, const wchar_t* value);

}  // namespace skiff::win32
