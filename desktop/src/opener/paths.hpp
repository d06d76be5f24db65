#pragma once
// The platform's path primitives, on UTF-8 texts, as opening and revealing need them.
#include <optional>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace corvanta::opener {

inline constexpr std::string_view kEmptyPathText = "cannot make an empty path absolute";
inline constexpr std::string_view kNulText = "strings passed to WinAPI cannot contain NULs";

// The system reads texts up to their first NUL: a path or target holding one would make it see
// another. Every text the opener hands the system passes here first.
inline skiff::Result<> refuse_nul(std::string_view text) {
  if (text.find('\0') != text.npos) return skiff::Failure{std::string(kNulText)};
  return {};
}

// The absolute form in which the file manager is given a path. An empty path and a path
// holding a NUL fail; a relative path resolves against the current directory; "." and ".."
// are resolved by the text alone, so that "/tmp/.." is the root. On Windows a verbatim path
// ("\\?\...") stays as it is, where the system takes "." and ".." as names, shortened to its
// ordinary form where that names the same file.
skiff::Result<std::string> absolute_path(std::string_view path);

// Whether the path names anything (a symbolic link counts, wherever it points).
bool path_exists(const std::string& absolute);

// The folder holding an absolute path; nothing for a root.
std::optional<std::string> parent_folder(const std::string& absolute);

}  // namespace corvanta::opener
