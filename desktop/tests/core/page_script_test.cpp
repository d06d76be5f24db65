#include "skiff/core/page_script.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

TEST(PageScript, WritesTextThatIsNotUtf8WithReplacementCharacters) {
  EXPECT_EQ(write_page_json(nlohmann::json("a\xFF"
                                           "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(write_page_json(nlohmann::json{{"k", 1}}), "{\"k\":1}");
}

}  // namespace
}  // namespace skiff
