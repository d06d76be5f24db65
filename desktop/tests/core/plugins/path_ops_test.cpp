#include "skiff/core/plugins/path_ops.hpp"

#include <gtest/gtest.h>

namespace skiff::plugins {
namespace {

constexpr auto posix = PathStyle::posix;
constexpr auto windows = PathStyle::windows;

TEST(PathOps, Normalizes) {
  struct Case {
    PathStyle style;
    std::string_view path;
    std::string_view normalized;
  };
  const Case cases[] = {
      {posix, "a/./b/../c", "a/c"},
      {posix, "/a//b///c/", "/a/b/c"},
      {posix, "/../..", "/"},
      {posix, "../a/../../b", "../../b"},
      {posix, "", "."},
      {posix, ".", "."},
      {posix, "a/..", "."},
      {posix, "a\\b", "a\\b"},  // a backslash is an ordinary character here
      {windows, "C:/a/./b/../c", "C:\\a\\c"},
      {windows, "C:\\..\\x", "C:\\x"},
      {windows, "c:a\\..\\..\\b", "c:..\\b"},  // drive-relative keeps its leading ".."
      {windows, "\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {windows, "\\\\server\\share\\..", "\\\\server\\share\\"},
      {windows, "\\a/b\\", "\\a\\b"},
      {windows, "a/b", "a\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_normalize(c.style, c.path), c.normalized) << c.path;
}

TEST(PathOps, TellsAbsolutePaths) {
  const std::tuple<PathStyle, std::string_view, bool> cases[] = {
      {posix, "/", true},      {posix, "/a", true},         {posix, "a", false},
      {posix, "", false},      {posix, "C:\\a", false},     {windows, "C:\\a", true},
      {windows, "C:/a", true}, {windows, "c:\\", true},     {windows, "C:a", false},
      {windows, "\\a", false}, {windows, "\\\\s\\x", true}, {windows, "a\\b", false},
      {windows, "/a", false},
  };
  for (const auto& [style, path, absolute] : cases)
    EXPECT_EQ(path_is_absolute(style, path), absolute) << path;
}

TEST(PathOps, JoinsAndResolves) {
  EXPECT_EQ(path_join(posix, {"a", "b/../c", "", "d"}), "a/c/d");
  EXPECT_EQ(path_join(posix, {"/a", "/b"}), "/a/b");
  EXPECT_EQ(path_join(posix, {}), ".");
  EXPECT_EQ(path_join(windows, {"C:\\a", "b", "..\\c"}), "C:\\a\\c");

  EXPECT_EQ(path_resolve(posix, "/home/u", {"a", "../b"}), "/home/u/b");
  EXPECT_EQ(path_resolve(posix, "/home/u", {"a", "/etc", "x"}), "/etc/x");
  EXPECT_EQ(path_resolve(posix, "/home/u", {}), "/home/u");
  EXPECT_EQ(path_resolve(windows, "C:\\Users\\u", {"a", "..\\b"}), "C:\\Users\\u\\b");
  EXPECT_EQ(path_resolve(windows, "C:\\Users\\u", {"D:\\x", "y"}), "D:\\x\\y");
  EXPECT_EQ(path_resolve(windows, "C:\\Users\\u", {"\\Windows"}), "C:\\Windows");
  EXPECT_EQ(path_resolve(windows, "C:\\Users\\u", {"C:docs"}), "C:\\Users\\u\\docs");
  EXPECT_EQ(path_resolve(windows, "C:\\Users\\u", {"D:docs"}), "D:\\docs");
  EXPECT_EQ(path_resolve(windows, "\\\\srv\\share\\dir", {"\\x"}), "\\\\srv\\share\\x");
}

TEST(PathOps, SplitsNamesParentsAndExtensions) {
  struct Case {
    PathStyle style;
    std::string_view path;
    std::optional<std::string> basename, dirname, extname;
  };
  const Case cases[] = {
      {posix, "/a/b/report.tar.gz", "report.tar.gz", "/a/b", "gz"},
      {posix, "/a/b/", "b", "/a", std::nullopt},
      {posix, "file", "file", ".", std::nullopt},
      {posix, ".bashrc", ".bashrc", ".", std::nullopt},
      {posix, "a.", "a.", ".", ""},
      {posix, "/", std::nullopt, std::nullopt, std::nullopt},
      {posix, "", std::nullopt, std::nullopt, std::nullopt},
      {posix, "a/..", std::nullopt, std::nullopt, std::nullopt},
      {posix, "../..", std::nullopt, std::nullopt, std::nullopt},
      {posix, "/x", "x", "/", std::nullopt},
      {windows, "C:\\a\\b.txt", "b.txt", "C:\\a", "txt"},
      {windows, "C:/a/b.txt", "b.txt", "C:\\a", "txt"},
      {windows, "C:\\", std::nullopt, std::nullopt, std::nullopt},
      {windows, "C:\\x", "x", "C:\\", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto basename = path_basename(c.style, c.path, std::nullopt);
    auto dirname = path_dirname(c.style, c.path);
    auto extname = path_extname(c.style, c.path);
    EXPECT_EQ(basename.value, c.basename);
    EXPECT_EQ(dirname.value, c.dirname);
    EXPECT_EQ(extname.value, c.extname);
    EXPECT_EQ(basename.error, c.basename ? "" : "the path has no file name");
    EXPECT_EQ(dirname.error, c.dirname ? "" : "the path has no parent");
    EXPECT_EQ(extname.error, c.extname ? "" : "the path has no extension");
  }
  EXPECT_EQ(path_basename(posix, "/a/b.txt", ".txt").value, "b");
  EXPECT_EQ(path_basename(posix, "/a/b.txt", ".md").value, "b.txt");
  EXPECT_EQ(path_basename(posix, "/a/.txt", ".txt").value, ".txt");
}

}  // namespace
}  // namespace skiff::plugins
