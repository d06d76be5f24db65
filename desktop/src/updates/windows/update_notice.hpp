#pragma once
// The notices of updates: task dialogs of their own, on threads of their own and owned by no
// window, so that the client's window goes on working while one shows. Nothing is shown where
// the system has no task dialog; the log has the update either way.
#include <functional>
#include <string>

#include "settings/semver.hpp"

namespace corvanta::updates::windows {

// "Corvanta ERP <version> is ready." with "Restart now" and "Later". `answered` runs on the
// notice's thread, with true for "Restart now"; closing the notice is "Later".
void offer_update(const SemVer& version, const std::string& notes,
                  std::function<void(bool restart)> answered);

// "Corvanta ERP <version> is available.": a per-machine install, whose updates the
// administrator installs.
void tell_update_available(const SemVer& version);

}  // namespace corvanta::updates::windows
