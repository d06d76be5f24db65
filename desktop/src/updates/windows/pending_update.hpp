#pragma once
// The checked update the client installs when it ends, and what that end leaves for the next
// start. On the window thread only: the checks' thread hands its outcome over first.
//
// "Restart now" keeps the page the user is on, then closes the window as the user's close does;
// "Later", or no answer, installs at the next end. At the end the installer is started silently
// for the user (installer_launch.hpp), and after a restart it starts the new version, which
// opens the kept page again and logs whether the update went through.
#include <optional>
#include <string>

#include "settings/semver.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::updates::windows {

// A checked installer of a newer version. False when it is the one already pending (a later
// check found the same update again): nothing is to be offered again.
bool update_ready(const std::wstring& installer, const SemVer& version);

// The user chose to restart now, on the page at `page` (empty: none to open again).
void restart_for_update(const std::string& page);

// Called once the loop has ended: starts the pending installer, if any, with its one log line.
void install_pending_update();

// At start, before the main window opens: the page an update's restart left, when the window
// may open it instead of `start`. The kept page is removed as it is read.
std::optional<skiff::Url> take_page_to_resume(const skiff::Url& start);

// After the first page has loaded: the log line on the update that was being installed when the
// client last ended, if any.
void report_last_update(const SemVer& running);

}  // namespace corvanta::updates::windows
