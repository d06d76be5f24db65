// Starts a program with our standard handles, waits for it and prints its full 32-bit exit
// status. Under Wine, Linux sees only the status's low byte; this launcher, itself run under
// Wine, reads the whole of it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "opener/windows_path_rules.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launch PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::u16string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += u' ';
    command_line += corvanta::opener::windows_path_rules::quote_argument(
        reinterpret_cast<const char16_t*>(argv[i]));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], reinterpret_cast<wchar_t*>(command_line.data()), nullptr, nullptr,
                      TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "launch: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("exit status 0x%08lX\n", status);
  return 0;
}
