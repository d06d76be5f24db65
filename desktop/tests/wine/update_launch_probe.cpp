// Starts an installer as the client does when it ends for an update, then ends at once:
//   update_launch_probe INSTALLER [relaunch]
// Prints the reason and ends with 1 when the installer could not be started.
#include <cstdio>
#include <string_view>

#include "skiff/core/platform/windows/text.hpp"
#include "updates/windows/installer_launch.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: update_launch_probe INSTALLER [relaunch]\n");
    return 2;
  }
  bool relaunch = argc > 2 && std::wstring_view(argv[2]) == L"relaunch";
  auto started = corvanta::updates::windows::launch_installer_after_exit(argv[1], relaunch);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  return 0;
}
