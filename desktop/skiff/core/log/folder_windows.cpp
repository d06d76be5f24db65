#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "skiff/core/log/file.hpp"
#include "skiff/core/log/folder.hpp"
#include "skiff/core/os_error.hpp"
#include "skiff/core/windows/text.hpp"

namespace skiff::log {

Result<std::string> log_folder(std::string_view identifier) {
  PWSTR base = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (FAILED(result)) {
    CoTaskMemFree(base);
    return Failure{os_error_text(DWORD(result))};
  }
  const std::string folder = to_utf8(base);
  CoTaskMemFree(base);
  return join_path(join_path(folder, identifier), "logs");
}

}  // namespace skiff::log
