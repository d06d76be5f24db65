#pragma once
// Lexical path operations of the path plug-in, for either path style, so that both are
// testable on any machine. Nothing here touches the file system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::plugins {

enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle kPlatformPathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kPlatformPathStyle = PathStyle::posix;
#endif

// Each operation answers its value, or a refusal text in `error`.
struct PathAnswer {
  std::optional<std::string> value;
  std::string error;
};

bool path_is_absolute(PathStyle style, std::string_view path);
// Collapses separators, drops "." and resolves ".." lexically; "" becomes ".".
std::string path_normalize(PathStyle style, std::string_view path);
std::string path_join(PathStyle style, const std::vector<std::string>& parts);
// Applies the parts from `cwd` in order; an absolute part starts over.
std::string path_resolve(PathStyle style, std::string_view cwd,
                         const std::vector<std::string>& parts);
// The last component; with `extension`, without that ending.
PathAnswer path_basename(PathStyle style, std::string_view path,
                         std::optional<std::string_view> extension);
PathAnswer path_dirname(PathStyle style, std::string_view path);
// The last component's extension, without its dot.
PathAnswer path_extname(PathStyle style, std::string_view path);

}  // namespace skiff::plugins
