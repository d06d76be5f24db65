#include "skiff/core/bridge/media_type.hpp"

#include <gtest/gtest.h>

namespace skiff::bridge {
namespace {

TEST(MediaType, ReadsTheEssenceOfValidMediaTypes) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"application/json", "application/json"},
      {"Application/JSON", "application/json"},
      {"application/json; charset=utf-8", "application/json"},
      {"application/json;charset=\"utf-8\"", "application/json"},
      {"application/json ; a=b ; c=\"d;e\"", "application/json"},
      {"  text/plain  ", "text/plain"},
      {"text/plain;", "text/plain"},
      {"application/octet-stream", "application/octet-stream"},
      {"application/vnd.api+json", "application/vnd.api+json"},
      {"", std::nullopt},
      {"json", std::nullopt},
      {"application/", std::nullopt},
      {"/json", std::nullopt},
      {"application/json/x", std::nullopt},
      {"application json", std::nullopt},
      {"application/json; charset", std::nullopt},
      {"application/json; =x", std::nullopt},
      {"application/json; a=\"open", std::nullopt},
      {"appli(cation)/json", std::nullopt},
  };
  for (const auto& [value, essence] : cases) EXPECT_EQ(media_type_essence(value), essence) << value;
}

}  // namespace
}  // namespace skiff::bridge
