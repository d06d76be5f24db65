#pragma once
// Failed downloads, and saved ones kept from opening: a page can start them at will, so their
// lines are rate-limited like failed navigations'.
#include <string>

namespace skiff::log {

// Writes "failed: <reason>" under the subject "download", at most 10 lines a minute; the next
// line let through says how many were held back. The reason is the engine's, never a file name.
void download_failed(const std::string& reason) noexcept;

// A saved file of a kind that can run programs, offered in its folder only: its desktop
// content type, never its name. Rate-limited as the failures are.
void download_kept_from_opening(const std::string& content_type) noexcept;

}  // namespace skiff::log
