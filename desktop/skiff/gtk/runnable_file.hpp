#pragma once
// Whether a saved file is of a kind that runs programs when it is opened: the download bar
// offers no "Open" for it, since a page may start a download without the user asking.
#include <string>

namespace skiff::gtk {

// By the content type the desktop gives the file (the one its "open" goes by) and by its name's
// extension (executables, scripts, installers and packages, desktop entries).
bool can_run_programs(const std::string& path);

// The content type the desktop gives the file; empty when it cannot tell.
std::string content_type_of(const std::string& path);

}  // namespace skiff::gtk
