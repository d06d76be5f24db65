#include "skiff/core/bridge/json_text.hpp"

#include <gtest/gtest.h>

namespace skiff::bridge {
namespace {

std::string error_of(std::string_view text) {
  auto result = read_json(text);
  return result ? "<parsed>" : result.error();
}

TEST(JsonText, ErrorsEndWithTheirLineAndColumn) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x", " at line 1 column 1"},
      {"{\"a\": }", " at line 1 column 7"},
      {"{\n  \"a\": 1,\n  x", " at line 3 column 3"},
      {"[1, 2", " at line 1 column 6"},
      {"{} {}", " at line 1 column 4"},
      {"\"\xFF\"", " at line 1 column 2"},
  };
  for (const auto& [text, ending] : cases) {
    SCOPED_TRACE(text);
    const std::string error = error_of(text);
    EXPECT_TRUE(error.ends_with(ending)) << error;
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
  }
}

TEST(JsonText, RefusesNestingPastTheLimit) {
  const std::string at_limit =
      std::string(kJsonNestingLimit, '[') + std::string(kJsonNestingLimit, ']');
  EXPECT_TRUE(read_json(at_limit).has_value());

  const std::string deep(kJsonNestingLimit + 1, '[');
  EXPECT_EQ(error_of(deep), "recursion limit exceeded at line 1 column 129");
  // A hostile page's million brackets are refused without building anything.
  EXPECT_EQ(error_of(std::string(1'000'000, '{')), "recursion limit exceeded at line 1 column 129");
  // Brackets inside strings do not count.
  const std::string in_string = "\"" + std::string(1000, '[') + "\\\"" + "\"";
  EXPECT_TRUE(read_json(in_string).has_value());
}

}  // namespace
}  // namespace skiff::bridge
