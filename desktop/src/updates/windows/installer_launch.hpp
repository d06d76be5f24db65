#pragma once
// Starting a checked installer as this process ends: the installer replaces the program's files,
// which it can do only once the program has ended, so it is given a handle of this process to
// wait on (a process id could name another process by the time the installer gets to it).
#include <string>

#include "skiff/core/result.hpp"

namespace corvanta::updates::windows {

// Starts `installer` silently for the current user with "/S /UPDATE=<handle>", and
// "/RELAUNCH" when the program is to start again after it. The installer inherits that one
// handle, and only it. Returns once it has started: the caller then ends the process.
skiff::Result<> launch_installer_after_exit(const std::wstring& installer, bool relaunch);

}  // namespace corvanta::updates::windows
