#pragma once
// The start lines of the diagnostics log that name the system and the web view runtime.

namespace skiff::gtk {

void log_platform();

}  // namespace skiff::gtk
