#pragma once
// Failed navigations: a page can cause them at will (a script sending the window to unreachable
// addresses in a loop), so their lines are rate-limited like the bridge's, lest they push the
// start lines out of the kept files.
#include <string>

#include "skiff/core/log/line.hpp"

namespace skiff::log {

// Writes "<text>" under the subject "navigation", at most 10 lines a minute; the next line let
// through says how many were held back.
void navigation_failed(Level level, const std::string& text) noexcept;

}  // namespace skiff::log
