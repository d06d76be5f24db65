#include "updates/windows/updates_folder.hpp"

#include <windows.h>

#include "skiff/core/platform/windows/folders.hpp"

namespace corvanta::updates::windows {

skiff::Result<std::wstring> updates_folder_path() {
  auto local = skiff::known_folder_path(FOLDERID_LocalAppData);
  if (!local) return skiff::Failure{"no local application data folder: " + local.error()};
  return *local + L"\\com.corvanta.erp\\updates";
}

skiff::Result<std::wstring> updates_folder() {
  auto folder = updates_folder_path();
  if (!folder) return folder;
  if (auto created = skiff::create_folder_with_parents(*folder); !created)
    return skiff::Failure{"the updates folder cannot be made: " + created.error()};
  return folder;
}

std::optional<std::string> read_small_file(const std::wstring& path, std::size_t limit) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text(limit, '\0');
  DWORD read = 0;
  bool ok = ReadFile(handle, text.data(), DWORD(limit), &read, nullptr);
  CloseHandle(handle);
  if (!ok) return std::nullopt;
  text.resize(read);
  return text;
}

bool write_small_file(const std::wstring& path, std::string_view text) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(handle);
  return ok;
}

}  // namespace corvanta::updates::windows
