#pragma once
// Rules of Windows path and command-line texts. They make no system call, so that every
// platform's tests can run them.
#include <optional>
#include <string>
#include <string_view>

namespace corvanta::opener::windows_path_rules {

// Whether a path component can be written in an ordinary (non-verbatim) path and still name
// the same file: not empty, at most 255 characters, no control character, none of
// " * / : < > ? \ |, no trailing dot or space, and no reserved device name ("NUL", "COM1",
// "con.txt", ...).
bool is_ordinary_name(std::u16string_view component);

// "\\?\C:\dir\file" becomes "C:\dir\file" where every component is an ordinary name; any
// other path comes back unchanged.
std::u16string shorten_verbatim(std::u16string_view path);

// The folder holding an absolute path ("C:\dir" for "C:\dir\file", "C:\" for "C:\dir");
// nothing for a root such as "C:\" or "\\server\share".
std::optional<std::u16string> parent_folder(std::u16string_view path);

// One argument of a command line, quoted so that the program's command-line parser reads it
// back as exactly this one argument; texts that need no quoting come back unchanged.
std::u16string quote_argument(std::u16string_view argument);

}  // namespace corvanta::opener::windows_path_rules
