#include "skiff/core/plugins/path_ops.hpp"

namespace skiff::plugins {

namespace {

bool is_separator(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

char separator(PathStyle style) {
  return style == PathStyle::windows ? '\\' : '/';
}

bool is_drive_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A path's root ("/", "C:\", "C:", "\", "\\server\share\") and the rest.
struct Split {
  std::string root;
  bool absolute_root = false;  // the root starts at a file-system root (not drive-relative)
  std::string_view rest;
};

Split split_root(PathStyle style, std::string_view path) {
  const char sep = separator(style);
  if (style == PathStyle::posix) {
    if (!path.empty() && path.front() == '/') return {"/", true, path.substr(1)};
    return {"", false, path};
  }
  if (path.size() >= 2 && is_separator(style, path[0]) && is_separator(style, path[1])) {
    // UNC: \\server\share\ is the root.
    std::size_t at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < path.size() && !is_separator(style, path[at])) ++at;
      if (part == 0 && at < path.size()) ++at;
    }
    std::string root(path.substr(0, at));
    for (char& c : root) c = is_separator(style, c) ? sep : c;
    return {root + sep, true, path.substr(std::min(at + 1, path.size()))};
  }
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
    std::string drive(path.substr(0, 2));
    if (path.size() >= 3 && is_separator(style, path[2]))
      return {drive + sep, true, path.substr(3)};
    return {drive, false, path.substr(2)};
  }
  if (!path.empty() && is_separator(style, path.front()))
    return {std::string(1, sep), false, path.substr(1)};
  return {"", false, path};
}

std::vector<std::string_view> components(PathStyle style, std::string_view rest) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || is_separator(style, rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The last component of a normalized path and what comes before it.
struct LastComponent {
  std::string parent;
  std::string name;
};

std::optional<LastComponent> last_component(PathStyle style, std::string_view path) {
  const std::string normalized = path_normalize(style, path);
  Split split = split_root(style, normalized);
  auto parts = components(style, split.rest);
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  std::string name(parts.back());
  if (name == ".") return std::nullopt;
  std::string parent = split.root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (i) parent.push_back(separator(style));
    parent.append(parts[i]);
  }
  if (parent.empty()) parent.push_back('.');
  return LastComponent{parent, name};
}

}  // namespace

bool path_is_absolute(PathStyle style, std::string_view path) {
  return split_root(style, path).absolute_root;
}

std::string path_normalize(PathStyle style, std::string_view path) {
  Split split = split_root(style, path);
  const bool rooted = !split.root.empty() && is_separator(style, split.root.back());
  std::vector<std::string_view> kept;
  for (std::string_view part : components(style, split.rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        continue;
      }
      if (rooted) continue;  // ".." at a root stays at the root
    }
    kept.push_back(part);
  }
  std::string out = split.root;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out.push_back(separator(style));
    out.append(kept[i]);
  }
  return out.empty() ? "." : out;
}

std::string path_join(PathStyle style, const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined.push_back(separator(style));
    joined.append(part);
  }
  return path_normalize(style, joined);
}

std::string path_resolve(PathStyle style, std::string_view cwd,
                         const std::vector<std::string>& parts) {
  std::string resolved(cwd);
  for (const auto& part : parts) {
    if (part.empty()) continue;
    const Split split = split_root(style, part);
    std::string base = split_root(style, resolved).root;
    if (!base.empty() && is_separator(style, base.back())) base.pop_back();
    if (split.absolute_root) {
      resolved = part;
    } else if (split.root.empty()) {
      resolved += separator(style);
      resolved += part;
    } else if (is_separator(style, split.root.back())) {
      resolved = base + part;  // "\dir" on Windows: from the root of the current drive
    } else if (base == split.root) {
      resolved += separator(style);  // "C:dir" on drive C: from the current folder
      resolved += split.rest;
    } else {
      resolved = split.root + separator(style) + std::string(split.rest);  // another drive
    }
  }
  return path_normalize(style, resolved);
}

PathAnswer path_basename(PathStyle style, std::string_view path,
                         std::optional<std::string_view> extension) {
  auto last = last_component(style, path);
  if (!last) return {std::nullopt, "the path has no file name"};
  std::string name = std::move(last->name);
  if (extension && !extension->empty() && name.size() > extension->size() &&
      name.ends_with(*extension))
    name.resize(name.size() - extension->size());
  return {name, {}};
}

PathAnswer path_dirname(PathStyle style, std::string_view path) {
  auto last = last_component(style, path);
  if (!last) return {std::nullopt, "the path has no parent"};
  return {last->parent, {}};
}

PathAnswer path_extname(PathStyle style, std::string_view path) {
  auto last = last_component(style, path);
  const auto dot = last ? last->name.rfind('.') : std::string::npos;
  if (dot == std::string::npos || dot == 0) return {std::nullopt, "the path has no extension"};
  return {last->name.substr(dot + 1), {}};
}

}  // namespace skiff::plugins
