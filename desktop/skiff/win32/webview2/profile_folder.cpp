#include "skiff/win32/webview2/profile_folder.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "skiff/core/os_error.hpp"
#include "skiff/core/windows/text.hpp"

namespace skiff::win32::webview2 {

namespace {

bool is_folder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:", "C:\" and "\\server\share" have no parent we could create.
bool is_root(const std::wstring& path) {
  if (path.size() <= 3 && path.size() >= 2 && path[1] == L':') return true;
  if (path.starts_with(L"\\\\")) {
    auto share_end = path.find(L'\\', path.find(L'\\', 2) + 1);
    return share_end == std::wstring::npos;
  }
  return path.empty();
}

}  // namespace

std::string create_folder_with_parents(const std::wstring& path) {
  if (is_root(path) || is_folder(path)) return {};
  auto separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator > 0) {
    if (auto error = create_folder_with_parents(path.substr(0, separator)); !error.empty()) {
      return error;
    }
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  DWORD error = GetLastError();
  // Another copy of the program may have made it in between.
  if (error == ERROR_ALREADY_EXISTS && is_folder(path)) return {};
  return os_error_text(error);
}

std::variant<std::wstring, std::string> prepare_profile_folder(const std::string& identifier) {
  PWSTR base = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (FAILED(result)) {
    CoTaskMemFree(base);
    return os_error_text(DWORD(result));
  }
  std::wstring folder = std::wstring(base) + L"\\" + to_wide(identifier);
  CoTaskMemFree(base);
  if (auto error = create_folder_with_parents(folder); !error.empty()) return error;
  return folder;
}

}  // namespace skiff::win32::webview2
