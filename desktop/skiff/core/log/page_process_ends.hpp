#pragma once
// Page processes that ended: a page can end its own at will (on Windows, iframes that run in
// render processes of their own and crash), so their lines are counted and rate-limited like
// refused calls, lest they push the useful lines out of the kept files.
#include <string>

namespace skiff::log {

// Writes "<text> (<n> ended this run)" under the subject "page-process", at most 5 lines a
// minute; the next line let through says how many were held back.
void page_process_ended(const std::string& text) noexcept;

}  // namespace skiff::log
