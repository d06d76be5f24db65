#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "skiff/core/log/folder.hpp"
#include "skiff/core/os_error.hpp"
#include "skiff/core/windows/text.hpp"

namespace skiff::log {

Result<std::filesystem::path> log_folder(std::string_view identifier) {
  PWSTR base = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (FAILED(result)) {
    CoTaskMemFree(base);
    return Failure{os_error_text(DWORD(result))};
  }
  std::filesystem::path folder(base);
  CoTaskMemFree(base);
  return folder / to_wide(identifier) / L"logs";
}

}  // namespace skiff::log
