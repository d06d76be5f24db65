// Stands in for the client's installer in the tests of updates: writes its command line, after
// the program's name, to a file beside itself ("<this file>.txt"), then waits (at most 60 s) on
// the process handle given with /UPDATE=, as the installer does, and adds a line saying whether
// that process had ended. Changes nothing else.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "skiff/core/platform/windows/text.hpp"

namespace {

std::wstring own_file() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
  return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring arguments;
  const wchar_t* handle_text = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += L' ';
    arguments += argv[i];
    if (std::wcsncmp(argv[i], L"/UPDATE=", 8) == 0) handle_text = argv[i] + 8;
  }
  std::string waited = "no handle";
  if (handle_text) {
    auto handle = reinterpret_cast<HANDLE>(std::wcstoull(handle_text, nullptr, 10));
    DWORD result = WaitForSingleObject(handle, 60000);
    waited = result == WAIT_OBJECT_0 ? "the client had ended" : "the client had not ended";
    CloseHandle(handle);
  }
  FILE* out = _wfopen((own_file() + L".txt").c_str(), L"w");
  if (!out) return 1;
  std::fprintf(out, "%s\n%s\n", skiff::to_utf8(arguments).c_str(), waited.c_str());
  std::fclose(out);
  return 0;
}
