#include "skiff/core/args.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

Invocation call(Payload body) {
  Invocation invocation;
  invocation.command = "open_url";
  invocation.request.body = std::move(body);
  return invocation;
}

TEST(Args, DecodesTextAndOtherArguments) {
  auto invocation = call(nlohmann::json{{"url", "https://x"}, {"n", 3}, {"list", {"a", "b"}}});
  auto url = decode_arg<std::string>(invocation, "url");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "https://x");
  auto n = decode_arg<std::uint32_t>(invocation, "n");
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 3u);
  auto list = decode_arg<std::vector<std::string>>(invocation, "list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
}

TEST(Args, RefusesWithTheShellsTexts) {
  const std::string prefix = "invalid args `url` for command `open_url`: ";
  const std::pair<Payload, std::string> cases[] = {
      {nlohmann::json::object(), "command open_url missing required key url"},
      {nlohmann::json::array({"https://x"}), "command open_url missing required key url"},
      {nlohmann::json("https://x"), "command open_url missing required key url"},
      {Bytes{1, 2},
       "command open_url expected a value for key url but the IPC call used a bytes payload"},
      {nlohmann::json{{"url", 5}}, "type must be string, but is number"},
      {nlohmann::json{{"url", nullptr}}, "type must be string, but is null"},
  };
  for (const auto& [body, reason] : cases) {
    auto url = decode_arg<std::string>(call(body), "url");
    EXPECT_FALSE(url);
    EXPECT_EQ(url.error(), prefix + reason);
  }
}

TEST(Args, IntegersMustBeWholeNumbersWithinTheirType) {
  const std::pair<nlohmann::json, std::string> cases[] = {
      {-1, "invalid value: -1, expected an integer from 0 to 4294967295"},
      {4294967296u, "invalid value: 4294967296, expected an integer from 0 to 4294967295"},
      {1.5, "invalid value: 1.5, expected an integer from 0 to 4294967295"},
      {"7", "type must be number, but is string"},
  };
  for (const auto& [value, reason] : cases) {
    auto id = decode_arg<std::uint32_t>(call(nlohmann::json{{"rid", value}}), "rid");
    EXPECT_FALSE(id) << value;
    EXPECT_EQ(id.error(), "invalid args `rid` for command `open_url`: " + reason);
  }
  EXPECT_EQ(*decode_arg<std::uint32_t>(call(nlohmann::json{{"rid", 4294967295u}}), "rid"),
            4294967295u);
  EXPECT_EQ(*decode_arg<std::int8_t>(call(nlohmann::json{{"rid", -128}}), "rid"), -128);
  EXPECT_FALSE(decode_arg<std::int8_t>(call(nlohmann::json{{"rid", -129}}), "rid"));
  EXPECT_FALSE(decode_optional_arg<std::uint16_t>(call(nlohmann::json{{"rid", 65536}}), "rid"));
}

TEST(Args, OptionalArgumentsMayBeAbsentOrNull) {
  for (const auto& body : {nlohmann::json::object(), nlohmann::json{{"with", nullptr}}}) {
    auto with = decode_optional_arg<std::string>(call(body), "with");
    ASSERT_TRUE(with);
    EXPECT_FALSE(*with);
  }
  auto given = decode_optional_arg<std::string>(call(nlohmann::json{{"with", "firefox"}}), "with");
  ASSERT_TRUE(given);
  EXPECT_EQ(**given, "firefox");
  auto wrong = decode_optional_arg<std::string>(call(nlohmann::json{{"with", 1}}), "with");
  EXPECT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "invalid args `with` for command `open_url`: type must be string, but is number");
  EXPECT_FALSE(decode_optional_arg<std::string>(call(Bytes{}), "with"));
}

}  // namespace
}  // namespace skiff
