#pragma once
// The file a download is saved to, as browsers name it: the server's suggested name in the
// folder, or "name (1).ext", "name (2).ext", ... when that is taken.
#include <string>

#include "skiff/core/result.hpp"

namespace skiff::gtk {

// The suggested name's last component only, never a path; "download" when nothing is left.
std::string safe_file_name(const char* suggested);

// `name` with " (n)" before its extension (the text from its last dot; none for a name that
// starts with its only dot); `name` itself for 0. The engine writes the download to
// "<name>.wkdownload" first, and a file system takes names of 255 bytes at most: a longer name
// is cut before its extension (at a character's boundary, the UTF-8 kept valid) to leave room
// for that suffix; one whose extension takes half the room or more is cut at its end.
std::string numbered_name(const std::string& name, unsigned n);

// Creates the first free file of `name`'s numbered names in `folder`, exclusively: two
// downloads, of this process or another, never get the same file. Returns its path; fails with
// the file system's reason.
Result<std::string> reserve_download_file(const std::string& folder, const std::string& name);

}  // namespace skiff::gtk
