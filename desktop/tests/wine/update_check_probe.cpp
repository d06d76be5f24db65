// Runs one update check as the client makes it and prints its outcome as one JSON object:
//   update_check_probe FEED PROGRAM RUNNING-VERSION BUNDLE [https-only]
// PROGRAM stands for the running program (its signer is the one an installer must share);
// BUNDLE is its package format ("nsis", "msi" or "none"). The check's log line goes to the
// client's diagnostics log.
#include <windows.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "skiff/core/log/folder.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "updates/windows/updater.hpp"

int wmain(int argc, wchar_t** argv) {
  using corvanta::updates::windows::CheckOutcome;
  if (argc < 5) {
    std::fprintf(stderr, "usage: update_check_probe FEED PROGRAM RUNNING-VERSION BUNDLE\n");
    return 2;
  }
  auto running = corvanta::parse_semver(skiff::to_utf8(argv[3]));
  if (!running) return 2;
  corvanta::updates::windows::UpdaterSetup setup;
  setup.built_in_feed = skiff::to_utf8(argv[1]);
  setup.program = argv[2];
  setup.running = *running;
  if (std::wstring_view(argv[4]) != L"none") setup.bundle_type = skiff::to_utf8(argv[4]);
  setup.transport = argc > 5 && std::wstring_view(argv[5]) == L"https-only"
                        ? corvanta::updates::Transport::https_only
                        : corvanta::updates::Transport::loopback_http_too;
  auto folder = skiff::log::log_folder("com.corvanta.erp");
  if (folder) skiff::log::start(*folder, "corvanta-erp");

  CheckOutcome outcome = corvanta::updates::windows::run_update_check(setup);
  static constexpr const char* kKinds[] = {"nothing", "notify", "ready", "refused", "unreachable"};
  nlohmann::json printed = {{"kind", kKinds[static_cast<int>(outcome.kind)]},
                            {"reason", outcome.reason},
                            {"installer", skiff::to_utf8(outcome.installer)}};
  std::printf("%s\n", printed.dump().c_str());
  skiff::log::flush();
  return 0;
}
