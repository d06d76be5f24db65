#include "skiff/core/text_decoding.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

TEST(PercentDecode, DecodesEscapesAndLeavesBrokenOnesAlone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plugin%3Aopener%7Copen_url", "plugin:opener|open_url"},
      {"plugin%3aopener%7copen_url", "plugin:opener|open_url"},
      {"a%20b", "a b"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"100%", "100%"},
      {"%2525", "%25"},  // decoded once only
      {"a+b", "a+b"},
      {"%00", std::string_view("\0", 1)},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(percent_decode(text), decoded) << text;
}

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string_view, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x9A\xA2", "\xF0\x9F\x9A\xA2"},
      {"\xFF", fffd},
      {"a\x80z", "a" + fffd + "z"},
      {"\xC0\xAF", fffd + fffd},                        // overlong: each byte alone
      {"\xE0\x80\xAF", fffd + fffd + fffd},             // overlong three-byte form
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"\xE2\x82", fffd},                               // cut short: one replacement
      {"\xE2\x82z", fffd + "z"},
      {"\xF0\x9F\x9A", fffd},
      {"\xF0\x9F\x9Az", fffd + "z"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(utf8_lossy(bytes), text);
}

}  // namespace
}  // namespace skiff
