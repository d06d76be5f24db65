#pragma once
// The updates folder, "%LOCALAPPDATA%\com.corvanta.erp\updates": the user's own, where the
// installers are fetched and what an update leaves for the next start is kept.
#include <optional>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace corvanta::updates::windows {

// The folder's path; it may not be there.
skiff::Result<std::wstring> updates_folder_path();

// The folder, made when it is not there.
skiff::Result<std::wstring> updates_folder();

// A small file of the folder: its text, or nothing when it cannot be read. At most `limit`
// bytes are read.
std::optional<std::string> read_small_file(const std::wstring& path, std::size_t limit);

// Replaces the file's text; false when it cannot be written.
bool write_small_file(const std::wstring& path, std::string_view text);

}  // namespace corvanta::updates::windows
