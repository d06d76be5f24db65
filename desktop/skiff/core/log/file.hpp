#pragma once
// The log file on disk: opened for appending (every copy of the program appends to the same
// file), and the fatal path's own way in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace skiff::log {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

  // Opens the file at `path`, creating it; on an open file, the file now at `path` takes the
  // place of the old one under the same handle. The error text on failure.
  std::optional<std::string> open(const std::filesystem::path& path);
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

// The path as UTF-8 text, for messages.
std::string display_path(const std::filesystem::path& path);

// Creates the folder and its parents; the error text on failure.
std::optional<std::string> create_folders(const std::filesystem::path& folder);

// Where the fatal path writes: set once the log file is open.
void set_fatal_target(const AppendFile& file, const std::filesystem::path& path);

// Appends to the log file at once, with nothing allocated: safe in a signal handler on Linux,
// and in an exception handler on Windows. Does nothing before set_fatal_target.
void append_fatal(const char* bytes, std::size_t size) noexcept;

}  // namespace skiff::log
