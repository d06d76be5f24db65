#include "settings/semver.hpp"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(SemVer, ParsesValidVersions) {
  struct Case {
    std::string_view text;
    SemVer expected;
  };
  const Case cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha", {1, 2, 3, "alpha", ""}},
      {"1.2.3-alpha.1.0a.-x", {1, 2, 3, "alpha.1.0a.-x", ""}},
      {"1.2.3+build.007", {1, 2, 3, "", "build.007"}},
      {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, "rc.1", "exp.sha.5114f85"}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    auto version = parse_semver(c.text);
    ASSERT_TRUE(version) << c.text << ": " << version.error();
    EXPECT_EQ(*version, c.expected) << c.text;
    EXPECT_EQ(version->to_string(), c.text);
  }
}

TEST(SemVer, RefusesInvalidVersionsWithAReason) {
  struct Case {
    std::string_view text;
    std::string_view reason;
  };
  const Case cases[] = {
      {"", "empty string, expected a semver version"},
      {"v1.0.0", "unexpected character 'v' while parsing major version number"},
      {"1", "unexpected end of input after major version number, expected '.'"},
      {"1.0", "unexpected end of input after minor version number, expected '.'"},
      {"1.0.", "unexpected end of input while parsing patch version number"},
      {"01.0.0", "invalid leading zero in major version number"},
      {"1.00.0", "invalid leading zero in minor version number"},
      {"1.0.0-01", "invalid leading zero in pre-release identifier"},
      {"1.0.0-", "empty identifier segment in pre-release identifier"},
      {"1.0.0-a..b", "unexpected character '.' in pre-release identifier"},
      {"1.0.0+", "empty identifier segment in build metadata"},
      {"1.0.0 ", "unexpected character ' ' after patch version number"},
      {"1.0.0-a_b", "unexpected character '_' after patch version number"},
      {"1,0,0", "unexpected character ',' after major version number, expected '.'"},
      {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
      {"1.0.0\x01", "unexpected character '\\x01' after patch version number"},
  };
  for (const auto& c : cases) {
    const auto version = parse_semver(c.text);
    ASSERT_FALSE(version) << c.text;
    EXPECT_EQ(version.error(), c.reason) << c.text;
  }
}

TEST(SemVer, OrdersByPrecedence) {
  // Each version has lower precedence than the next; build metadata is ignored.
  const std::string_view ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                        "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                        "1.1.0-0",     "1.1.0",         "1.10.0",
                                        "2.0.0",       "10.0.0",        "18446744073709551615.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_semver(ascending[i]);
    auto higher = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(lower && higher);
    EXPECT_TRUE(compare_precedence(*lower, *higher) < 0)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(compare_precedence(*higher, *lower) > 0)
        << ascending[i + 1] << " > " << ascending[i];
    EXPECT_TRUE(compare_precedence(*lower, *lower) == 0) << ascending[i];
  }
  auto built = parse_semver("1.0.0+build.5");
  auto plain = parse_semver("1.0.0");
  ASSERT_TRUE(built && plain);
  EXPECT_TRUE(compare_precedence(*built, *plain) == 0);
}

}  // namespace
}  // namespace corvanta
