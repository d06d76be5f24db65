// Starts an installer as the client does when it ends for an update, then ends at once, or with
// "stay", only once its standard input has ended, as a client that is slow to end:
//   update_launch_probe INSTALLER [relaunch|norelaunch [stay]]
// Prints the reason and ends with 1 when the installer could not be started.
#include <cstdio>
#include <string_view>

#include "updates/windows/installer_launch.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: update_launch_probe INSTALLER [relaunch|norelaunch [stay]]\n");
    return 2;
  }
  bool relaunch = argc > 2 && std::wstring_view(argv[2]) == L"relaunch";
  bool stay = argc > 3 && std::wstring_view(argv[3]) == L"stay";
  auto started = corvanta::updates::windows::launch_installer_after_exit(argv[1], relaunch);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  if (stay) {
    while (std::fgetc(stdin) != EOF) {
    }
  }
  return 0;
}
