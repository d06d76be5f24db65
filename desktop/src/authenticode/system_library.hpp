#pragma once
// Functions of system libraries that are not known DLLs (wintrust, crypt32, version, winhttp,
// bcrypt): imported, they would be looked for first beside the program; they are loaded from the
// system folder only.
#include <windows.h>

namespace corvanta::authenticode {

template <class Function>
bool load_system_function(const wchar_t* library, const char* name, Function& function) {
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  function = module
                 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                 : nullptr;
  return function != nullptr;
}

}  // namespace corvanta::authenticode
