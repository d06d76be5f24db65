#include "skiff/core/z85.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace skiff {
namespace {

TEST(Z85, EncodesTheRfcExample) {
  const std::array<std::uint8_t, 8> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(*z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesEdgeBytes) {
  const std::array<std::uint8_t, 4> zeros = {0, 0, 0, 0};
  const std::array<std::uint8_t, 4> ones = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(*z85_encode(zeros), "00000");
  EXPECT_EQ(*z85_encode(ones), "%nSc0");
  EXPECT_EQ(*z85_encode(std::array<std::uint8_t, 0>{}), "");
  EXPECT_FALSE(z85_encode(std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST(InvokeKey, IsTwentyZ85CharactersSafeInsideAJsonString) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string key = make_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) {
      EXPECT_NE(c, '"');
      EXPECT_NE(c, '\\');
      EXPECT_NE(std::string_view("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:"
                                 "+=^!/*?&<>()[]{}@%$#")
                    .find(c),
                std::string_view::npos);
    }
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 50u);  // fresh random bytes every time
}

}  // namespace
}  // namespace skiff
