#pragma once
// The log file on disk: opened for appending (every copy of the program appends to the same
// file), the few folder and file operations of rotation, and the fatal path's own way in. Paths
// are UTF-8 text, converted for the system only here (std::filesystem would bring the C++
// runtime's locale machinery into the Windows program for that).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "skiff/core/result.hpp"

namespace skiff::log {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// `folder`, one separator, `name`.
inline std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
  path += name;
  return path;
}

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

  // Opens the file at `path`, creating it; on an open file, the file now at `path` takes the
  // place of the old one under the same handle.
  Result<> open(const std::string& path);
  bool is_open() const;
  // Whether the open file is still the one at `path` (another copy of the program may have
  // rotated it away).
  bool is_file_at(const std::string& path) const;
  std::uint64_t size() const;
  // The whole text, or false.
  bool append(std::string_view bytes);
  std::intptr_t native_handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
};

// Creates the folder and its missing parents.
Result<> create_folders(const std::string& folder);
// Rotation's steps; a file that is not there, or cannot be moved, is left as it is.
void remove_file(const std::string& path);
void rename_file(const std::string& from, const std::string& to);

// Where the fatal path writes: set once the log file is open.
void set_fatal_target(const AppendFile& file, const std::string& path);

// Appends to the log file at once, with nothing allocated: safe in a signal handler on Linux,
// and in an exception handler on Windows. Does nothing before set_fatal_target.
void append_fatal(const char* bytes, std::size_t size) noexcept;

}  // namespace skiff::log
