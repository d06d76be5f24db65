// Stands in for the WebView2 Runtime's bootstrapper in the installer's tests: registers a runtime
// for the user, as the real one does, and keeps its command line and its own path beside it for
// the test to read.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kClientKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

bool set_text(HKEY key, const wchar_t* name, const wchar_t* text) {
  DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
         ERROR_SUCCESS;
}

}  // namespace

int wmain() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kClientKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  bool written = set_text(key, L"pv", L"120.0.2210.91") &&
                 set_text(key, L"test_command_line", GetCommandLineW()) &&
                 set_text(key, L"test_program_path", path);
  RegCloseKey(key);
  return written ? 0 : 1;
}
