#include "opener/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "skiff/core/os_error.hpp"

namespace corvanta::opener {

namespace {

// "." and ".." are resolved by the text alone, as the file manager is given the path: "/a/b/../c"
// is "/a/c", "/tmp/.." is the root, and ".." above the root stays at the root. Repeated and
// trailing slashes go too.
std::string resolve_dots(std::string_view absolute) {
  std::vector<std::string_view> components;
  while (!absolute.empty()) {
    std::size_t separator = absolute.find('/');
    std::string_view component = absolute.substr(0, separator);
    absolute = separator == absolute.npos ? std::string_view() : absolute.substr(separator + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(component);
  }
  if (components.empty()) return "/";
  std::string resolved;
  for (std::string_view component : components) {
    resolved += '/';
    resolved += component;
  }
  return resolved;
}

}  // namespace

skiff::Result<std::string> absolute_path(std::string_view path) {
  if (path.empty()) return skiff::Failure{std::string(kEmptyPathText)};
  if (auto checked = refuse_nul(path); !checked) return skiff::Failure{std::move(checked).error()};
  if (path.front() == '/') return resolve_dots(path);
  std::string folder(256, '\0');
  while (!getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE) return skiff::Failure{skiff::last_os_error_text()};
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return resolve_dots(folder + '/' + std::string(path));
}

bool path_exists(const std::string& absolute) {
  struct stat info;
  return lstat(absolute.c_str(), &info) == 0;
}

std::optional<std::string> parent_folder(const std::string& absolute) {
  std::string_view path = absolute;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t separator = path.rfind('/');
  if (path == "/" || separator == path.npos) return std::nullopt;
  return std::string(separator == 0 ? "/" : path.substr(0, separator));
}

}  // namespace corvanta::opener
