#pragma once
// A folder of its own for one test, removed with everything in it at the end.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace corvanta::opener::testing {

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("corvanta-opener-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
    // The absolute form the system gives back (no short names, no symbolic links).
    path_ = std::filesystem::canonical(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Creates a file (and its folders) and returns its absolute path text; "/" in `relative`
  // becomes the system's separator.
  std::string file(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::path file = path_ / std::filesystem::path(relative).make_preferred();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

  std::string folder(const std::string& relative) const {
    std::filesystem::path folder = path_ / std::filesystem::path(relative).make_preferred();
    std::filesystem::create_directories(folder);
    return folder.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace corvanta::opener::testing
