#pragma once
// A fresh folder under the system's temporary folder, removed with its contents afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace skiff::log::testing {

class TempFolder {
 public:
  enum Keeping { removed, kept };

  explicit TempFolder(Keeping keeping = removed) : keeping_(keeping) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("skiff-log-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    if (keeping_ == removed) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  Keeping keeping_;
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace skiff::log::testing
