#pragma once
// The log file and its older generations: "<name>.log", "<name>.1.log", "<name>.2.log", ...
// A line that would take the current file over the cap first moves every generation one up,
// dropping the oldest, so the files together never hold more than kept x cap bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skiff/core/log/file.hpp"

namespace skiff::log {

struct RotationLimits {
  std::uint64_t file_cap = 1024 * 1024;
  int files_kept = 3;
};

class RotatingFile {
 public:
  RotatingFile(std::string folder, std::string name, RotationLimits limits = {});

  // Creates the folder and opens the current file.
  Result<> open();
  // The file where generation 0 (the current one) to files_kept - 1 lives.
  std::string generation(int number) const;
  // Writes one line; false when the disk refused it.
  bool write(std::string_view line);
  // Moves to the current file if another copy of the program rotated this one away.
  void follow_rotation();
  const AppendFile& current() const { return file_; }

 private:
  void rotate();

  std::string folder_;
  std::string name_;
  RotationLimits limits_;
  AppendFile file_;
};

}  // namespace skiff::log
