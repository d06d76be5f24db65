#include "skiff/core/glob.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

struct GlobCase {
  std::string_view pattern;
  std::string_view text;
  bool matches;
};

TEST(Glob, MatchesWholeTextsCaseSensitively) {
  const GlobCase cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"https://*", "https://erp.example/a/b?c#d", true},
      {"https://*", "HTTPS://erp.example/", false},
      {"https://*", "https:/x", false},
      {"mailto:*", "mailto:a@b.c", true},
      {"a?c", "abc", true},
      {"a?c", "a/c", true},
      {"a?c", "ac", false},
      {"a?c",
       "a\xC3\xA9"
       "c",
       true},  // one character, two bytes
      {"[abc]x", "bx", true},
      {"[!abc]x", "bx", false},
      {"[^abc]x", "dx", true},
      {"[a-c]", "b", true},
      {"[a-c]", "d", false},
      {"[]]", "]", true},
      {"[!]]", "a", true},
      {"*.js", "/main.js", true},
      {"*a*b*c", "xxaxxbxxc", true},
      {"*a*b*c", "xxaxxcxxb", false},
      {"a*", "a", true},
      {"**", "anything/at/all", true},
  };
  for (const auto& c : cases) {
    auto glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
  }
}

TEST(Glob, HonoursSeparatorAndLeadingDotOptions) {
  GlobOptions paths{.require_literal_separator = true, .require_literal_leading_dot = true};
  EXPECT_FALSE(Glob::compile("a*c")->matches("a/c", paths));
  EXPECT_FALSE(Glob::compile("a?c")->matches("a/c", paths));
  EXPECT_FALSE(Glob::compile("*")->matches(".hidden", paths));
  EXPECT_FALSE(Glob::compile("dir/*")->matches("dir/.hidden", paths));
  EXPECT_TRUE(Glob::compile("dir/.*")->matches("dir/.hidden", paths));
  EXPECT_TRUE(Glob::compile("*")->matches(".hidden"));
  EXPECT_TRUE(Glob::compile("MAIN")->matches("main", {.case_sensitive = false}));
}

TEST(Glob, RefusesMalformedClasses) {
  for (std::string_view pattern : {"[abc", "[", "x[!", "[z-a]"}) {
    const auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_FALSE(glob.error().empty());
  }
}

TEST(Glob, StaysFastOnPathologicalPatterns) {
  // A backtracking matcher takes exponential time here; ours is bounded by text x pattern.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "b";
  std::string text(20000, 'a');
  EXPECT_FALSE(Glob::compile(pattern)->matches(text));
}

}  // namespace
}  // namespace skiff
