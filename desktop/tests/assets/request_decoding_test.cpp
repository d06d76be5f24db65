// Percent-decoding, lossy UTF-8 and asset keys: the pieces a request name goes through.
#include <gtest/gtest.h>

#include "assets/asset_key.hpp"
#include "skiff/core/text_decoding.hpp"

namespace corvanta::assets {
namespace {

struct TextCase {
  std::string_view input;
  std::string_view output;
};

using namespace std::string_view_literals;

constexpr TextCase kPercentCases[] = {
    {"/%6Dain.js", "/main.js"},
    {"/assets%5Cskiff.svg", "/assets\\skiff.svg"},
    {"%2e%2E", ".."},
    {"a%20b", "a b"},
    {"%00", "\0"sv},
    {"%FF", "\xFF"},
    {"100%", "100%"},
    {"%4", "%4"},
    {"%zz%41", "%zzA"},
    {"%%41", "%A"},
    {"%", "%"},
};

TEST(PercentDecode, DecodesOnlyPercentAndTwoHexDigits) {
  for (const auto& c : kPercentCases)
    EXPECT_EQ(skiff::percent_decode(c.input), c.output) << c.input;
}

const TextCase kUtf8Cases[] = {
    {"plain", "plain"},
    {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA3", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA3"},
    {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    {"a\x80z", "a\xEF\xBF\xBDz"},
    {"\xC3", "\xEF\xBF\xBD"},
    {"\xC3z", "\xEF\xBF\xBDz"},
    // Overlong forms, surrogates and code points above U+10FFFF: one U+FFFD per byte.
    {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xF5", "\xEF\xBF\xBD"},
    // A sequence cut short is one invalid sequence.
    {"\xE2\x82", "\xEF\xBF\xBD"},
    {"\xF0\x9F\x9A", "\xEF\xBF\xBD"},
    {"\xF0\x9F\x9Az", "\xEF\xBF\xBDz"},
    {"\xE2\x82\xE2\x82\xAC", "\xEF\xBF\xBD\xE2\x82\xAC"},
    {"\0"sv, "\0"sv},
};

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequence) {
  for (const auto& c : kUtf8Cases) EXPECT_EQ(skiff::utf8_lossy(c.input), c.output) << c.input;
}

constexpr TextCase kKeyCases[] = {
    {"index.html", "/index.html"},
    {"/index.html", "/index.html"},
    {"\\index.html", "/index.html"},
    {"assets\\skiff.svg", "/assets/skiff.svg"},
    {"assets//skiff.svg", "/assets/skiff.svg"},
    {"./assets/./skiff.svg/", "/assets/skiff.svg"},
    {"../main.js", "/../main.js"},
    {"assets/../main.js", "/assets/../main.js"},
    {"...", "/..."},
    {".html", "/.html"},
    {"/index.html", "/index.html"},
    {"", "/"},
    {"/", "/"},
    {".", "/"},
};

TEST(AssetKey, SplitsAtBothSeparatorsAndKeepsDotDot) {
  for (const auto& c : kKeyCases) EXPECT_EQ(asset_key_for(c.input), c.output) << c.input;
}

}  // namespace
}  // namespace corvanta::assets
