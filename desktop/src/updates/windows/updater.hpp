#pragma once
// The client's update checks on Windows: the policy read from the registry, each check's one
// log line, the checks on a worker thread of their own every 24 hours.
#include <functional>
#include <optional>
#include <string>

#include "settings/semver.hpp"
#include "updates/windows/update_check.hpp"

namespace corvanta::updates::windows {

struct UpdaterSetup {
  std::string built_in_feed;  // the feed address compiled in beside the ERP address
  Transport transport = Transport::https_only;
  SemVer running;
  std::optional<std::string> bundle_type;
  std::wstring program;  // the running program's file
  // Given each check's outcome, on the checks' thread.
  std::function<void(const CheckOutcome&)> on_outcome;
};

// The running program's file.
std::wstring running_program_file();

// One check as the client makes it, with its one log line (none when there is nothing new).
CheckOutcome run_update_check(const UpdaterSetup& setup);

// Starts the checks on a worker thread: the first at once, then every 24 hours while the
// program runs. Called once, after the first page has loaded.
void start_update_checks(UpdaterSetup setup);

}  // namespace corvanta::updates::windows
