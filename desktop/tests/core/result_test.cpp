#include "skiff/core/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skiff {
namespace {

// The case that made "optional<string>" ambiguous: a text result whose error is also text.
Result<std::string> read_name(bool ok) {
  if (!ok) return Failure{"the file is gone"};
  return std::string("ledger");
}

Result<> remove_folder(bool ok) {
  if (!ok) return Failure{std::string("access denied")};
  return {};
}

TEST(Result, TextValueAndTextErrorStayApart) {
  const auto found = read_name(true);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, "ledger");

  const auto missing = read_name(false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the file is gone");
}

TEST(Result, VoidSucceedsByDefaultAndCarriesItsError) {
  EXPECT_TRUE(remove_folder(true));
  const auto failed = remove_folder(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "access denied");
}

TEST(Result, MovesOutValuesThatCannotBeCopied) {
  Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
  const std::unique_ptr<int> taken = std::move(made).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}

TEST(Result, CarriesAnErrorTypeOfItsOwn) {
  enum class Refusal { window_closed, no_runtime };
  const Result<int, Refusal> refused = Failure{Refusal::no_runtime};
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), Refusal::no_runtime);
}

}  // namespace
}  // namespace skiff
