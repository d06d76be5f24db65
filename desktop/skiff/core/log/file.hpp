#pragma once
// The log file on disk: opened for appending (every copy of the program appends to the same
// file), and the fatal path's own way in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "skiff/core/result.hpp"

namespace skiff::log {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

  // Opens the file at `path`, creating it; on an open file, the file now at `path` takes the
  // place of the old one under the same handle.
  Result<> open(const std::filesystem::path& path);
  bool is_open() const;
  // Whether the open file is still the one at `path` (another copy of the program may have
  // rotated it away).
  bool is_file_at(const std::filesystem::path& path) const;
  std::uint64_t size() const;
  // The whole text, or false.
  bool append(std::string_view bytes);
  std::intptr_t native_handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
};

// The path as UTF-8 text, for messages, and the path that UTF-8 text names.
std::string display_path(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);

// Where the fatal path writes: set once the log file is open.
void set_fatal_target(const AppendFile& file, const std::filesystem::path& path);

// Appends to the log file at once, with nothing allocated: safe in a signal handler on Linux,
// and in an exception handler on Windows. Does nothing before set_fatal_target.
void append_fatal(const char* bytes, std::size_t size) noexcept;

}  // namespace skiff::log
