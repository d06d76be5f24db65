#include "skiff/core/log/rotating_file.hpp"

namespace skiff::log {

RotatingFile::RotatingFile(std::string folder, std::string name, RotationLimits limits)
    : folder_(std::move(folder)), name_(std::move(name)), limits_(limits) {}

Result<> RotatingFile::open() {
  if (auto made = create_folders(folder_); !made) return made;
  return file_.open(generation(0));
}

std::string RotatingFile::generation(int number) const {
  if (number == 0) return join_path(folder_, name_ + ".log");
  return join_path(folder_, name_ + "." + std::to_string(number) + ".log");
}

bool RotatingFile::write(std::string_view line) {
  if (!file_.is_open()) return false;
  if (file_.size() > 0 && file_.size() + line.size() > limits_.file_cap) {
    // Full: unless another copy of the program has rotated it away already (then the current
    // file has room), this copy rotates.
    follow_rotation();
    if (file_.size() > 0 && file_.size() + line.size() > limits_.file_cap) rotate();
  }
  return file_.append(line);
}

void RotatingFile::follow_rotation() {
  // A file that cannot be reopened leaves the open one in use.
  if (file_.is_open() && !file_.is_file_at(generation(0))) (void)file_.open(generation(0));
}

void RotatingFile::rotate() {
  remove_file(generation(limits_.files_kept - 1));
  for (int number = limits_.files_kept - 2; number >= 0; --number)
    rename_file(generation(number), generation(number + 1));
  (void)file_.open(generation(0));
}

}  // namespace skiff::log
