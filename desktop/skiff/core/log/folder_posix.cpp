#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "skiff/core/log/folder.hpp"

namespace skiff::log {

namespace {

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

Result<std::filesystem::path> log_folder(std::string_view identifier) {
  std::filesystem::path state;
  // A relative value is invalid and ignored, as the base directory rules say.
  if (const char* value = std::getenv("XDG_STATE_HOME"); value && *value == '/') {
    state = value;
  } else {
    std::filesystem::path home = home_folder();
    if (home.empty()) return Failure{"no home folder"};
    state = home / ".local" / "state";
  }
  return state / std::string(identifier) / "logs";
}

}  // namespace skiff::log
