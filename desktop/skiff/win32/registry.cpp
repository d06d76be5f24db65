#include "skiff/win32/registry.hpp"

namespace skiff::win32 {

std::optional<DWORD> read_dword(HKEY root, const wchar_t* subkey, const wchar_t* value) {
  DWORD data = 0;
  DWORD size = sizeof data;
  if (RegGetValueW(root, subkey, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return data;
}

}  // namespace skiff::win32
