#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "skiff/core/log/folder.hpp"
#include "skiff/core/windows/os_error.hpp"

namespace skiff::log {

std::variant<std::filesystem::path, std::string> log_folder(std::string_view identifier) {
  PWSTR base = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (FAILED(result)) {
    CoTaskMemFree(base);
    return os_error_text(DWORD(result));
  }
  std::filesystem::path folder(base);
  CoTaskMemFree(base);
  return folder / std::u8string(identifier.begin(), identifier.end()) / L"logs";
}

}  // namespace skiff::log
