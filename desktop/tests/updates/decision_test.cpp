#include "updates/decision.hpp"

#include <gtest/gtest.h>

namespace corvanta::updates {
namespace {

SemVer version(std::string_view text) {
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

TEST(UpdateDecision, FetchesOrTellsOnlyOfAStrictlyNewerVersion) {
  struct Case {
    UpdateMode mode;
    std::string_view feed;
    std::optional<std::string_view> notified;
    UpdateAction expected;
  };
  const Case cases[] = {
      {UpdateMode::install, "1.3.0", {}, UpdateAction::download},
      {UpdateMode::install, "1.2.4-rc.1", {}, UpdateAction::download},
      {UpdateMode::install, "1.2.3", {}, UpdateAction::none},
      {UpdateMode::install, "1.2.3+rebuilt", {}, UpdateAction::none},
      {UpdateMode::install, "1.2.3-rc.9", {}, UpdateAction::none},
      {UpdateMode::install, "1.0.0", {}, UpdateAction::none},
      {UpdateMode::off, "2.0.0", {}, UpdateAction::none},
      {UpdateMode::notify, "1.3.0", {}, UpdateAction::notify},
      {UpdateMode::notify, "1.3.0", "1.3.0", UpdateAction::none},
      {UpdateMode::notify, "1.3.0", "1.4.0", UpdateAction::none},
      {UpdateMode::notify, "1.4.0", "1.3.0", UpdateAction::notify},
      {UpdateMode::notify, "1.2.0", {}, UpdateAction::none},
  };
  for (const auto& c : cases) {
    Feed feed;
    feed.version = version(c.feed);
    std::optional<SemVer> notified;
    if (c.notified) notified = version(*c.notified);
    EXPECT_EQ(decide(c.mode, version("1.2.3"), feed, notified), c.expected)
        << c.feed << " notified " << c.notified.value_or("-");
  }
}

}  // namespace
}  // namespace corvanta::updates
