#pragma once
// The log's first and last lines of a run: the log is opened in the application's folder when the
// shell starts, and flushed when the loop ends.
#include "skiff/core/application.hpp"

namespace skiff::log {

// Opens the log in the application's log folder and writes the start line: program and version,
// shell and version, bundle type. The backend adds the system's and the web view runtime's.
void begin_session(const AppInfo& app);

// Writes the exit line and waits until every line is on disk.
void end_session(int exit_code);

}  // namespace skiff::log
