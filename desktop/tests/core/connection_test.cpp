#include "skiff/core/connection.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

using namespace std::chrono_literals;

Url url(std::string_view text) {
  return *Url::parse(text);
}

TEST(ConnectionRetry, WaitDoublesFromTwoSecondsUpToThirty) {
  const std::pair<unsigned, std::chrono::seconds> cases[] = {
      {1, 2s}, {2, 4s}, {3, 8s}, {4, 16s}, {5, 30s}, {6, 30s}, {100, 30s}, {4000000000u, 30s}};
  for (const auto& [failures, delay] : cases) {
    SCOPED_TRACE(failures);
    EXPECT_EQ(retry_delay(failures), delay);
  }
}

TEST(ConnectionRetry, AWebViewIsMadeAgainFiveTimesWithinAMinuteThenTheConnectionPageShows) {
  const struct {
    unsigned failed;
    std::chrono::seconds delay;
    bool gave_up;
  } cases[] = {{1, 1s, false}, {2, 2s, false}, {3, 4s, false},  {4, 8s, false},
               {5, 16s, true}, {6, 30s, true}, {40, 30s, true}, {4000000000u, 30s, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    EXPECT_EQ(recreation_retry_delay(c.failed), c.delay);
    EXPECT_EQ(recreation_gave_up(c.failed), c.gave_up);
  }
}

TEST(ConnectionRetry, OnlyAddressesOfTheHomeOriginAreRetried) {
  const Url home = url("https://erp.corvanta.com/");
  const std::pair<std::string_view, bool> cases[] = {
      {"https://erp.corvanta.com/orders/7?x=1", true},
      {"https://ERP.corvanta.com:443/", true},
      {"http://erp.corvanta.com/", false},
      {"https://erp.corvanta.com:8443/", false},
      {"https://erp.corvanta.com.evil.example/", false},
      {"https://evil.example/?https://erp.corvanta.com/", false},
      {"skiff://localhost/connection.html", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& [failed, kept] : cases) {
    SCOPED_TRACE(failed);
    EXPECT_EQ(same_origin_address(url(failed), home).has_value(), kept);
  }
  EXPECT_FALSE(same_origin_address(url("skiff://localhost/a"), url("skiff://localhost/")));
}

TEST(CrashCounter, AFourthEndInARowIsTooManyUntilTheUserActs) {
  CrashCounter counter;
  EXPECT_FALSE(counter.too_many());
  EXPECT_FALSE(counter.too_many());
  EXPECT_FALSE(counter.too_many());
  EXPECT_TRUE(counter.too_many());
  counter.clear();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(counter.too_many());
  EXPECT_TRUE(counter.too_many());
}

class Recovery : public ::testing::Test {
 protected:
  const Url home = url("https://erp.corvanta.com/");
  ConnectionRecovery recovery{home, url("skiff://localhost/connection.html")};
};

TEST_F(Recovery, OffersOnlyTheHomeAddressUntilANavigationFails) {
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"retry", home.serialize()}}));
}

// The address shown is the log's form of the failed one: a page that fails its own navigation
// cannot put its words on the connection page through user info, query or fragment.
TEST_F(Recovery, ShowsTheFailedAddressAsTheLogDoes) {
  const struct {
    const char* failed;
    const char* shown;
  } cases[] = {
      {"https://erp.corvanta.com/orders?id=7#line", "https://erp.corvanta.com/orders"},
      {"https://Call%20support@erp.corvanta.com/", "https://erp.corvanta.com/"},
      {"https://user:secret@login.example:8443/a/b?next=x", "https://login.example:8443/a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    recovery.navigation_failed(url(c.failed), FailureKind::refused);
    EXPECT_EQ(recovery.state()["address"], c.shown);
  }
}

TEST_F(Recovery, RetriesWhereTheUserWasWithGrowingWaits) {
  const Url orders = url("https://erp.corvanta.com/orders/7");
  EXPECT_TRUE(recovery.navigation_failed(orders, FailureKind::offline));
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"kind", "offline"},
                                              {"address", orders.serialize()},
                                              {"retry", orders.serialize()},
                                              {"retryIn", 2}}));
  // The connection page itself loading does not end the failure.
  recovery.page_committed(url("skiff://localhost/connection.html"));
  recovery.navigation_failed(orders, FailureKind::refused);
  EXPECT_EQ(recovery.state()["kind"], "refused");
  EXPECT_EQ(recovery.state()["retryIn"], 4);
  recovery.page_committed(orders);
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"retry", home.serialize()}}));
  recovery.navigation_failed(orders, FailureKind::refused);
  EXPECT_EQ(recovery.state()["retryIn"], 2);
}

TEST_F(Recovery, AnotherOriginIsShownButOnlyHomeIsOfferedAndNothingRetriesByItself) {
  const Url other = url("https://login.example/");
  recovery.navigation_failed(other, FailureKind::certificate);
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"kind", "certificate"},
                                              {"address", other.serialize()},
                                              {"retry", home.serialize()},
                                              {"retryIn", nullptr}}));
}

// Trying again asks the user for a certificate: only the user does it.
TEST_F(Recovery, AServiceThatWantsACertificateIsOfferedButNotRetriedByItself) {
  const Url orders = url("https://erp.corvanta.com/orders/7");
  recovery.navigation_failed(orders, FailureKind::certificate_required);
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"kind", "certificate-required"},
                                              {"address", orders.serialize()},
                                              {"retry", orders.serialize()},
                                              {"retryIn", nullptr}}));
}

TEST_F(Recovery, AFailedLoadOfTheConnectionPageHoldsNoAddress) {
  // Nor is it shown again: a connection page that cannot load must not loop.
  EXPECT_FALSE(recovery.navigation_failed(
      url("skiff://localhost/connection.html?retry=https://evil.example/"), FailureKind::refused));
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"retry", home.serialize()}}));
}

// However slowly it dies: there is no time in the count, only the user's actions end it.
TEST_F(Recovery, ReloadsADyingPageThreeTimesInARowThenStops) {
  const Url orders = url("https://erp.corvanta.com/orders/7");
  using Answer = ConnectionRecovery::CrashAnswer;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recovery.page_process_ended(orders), Answer::reload);
  recovery.user_acted();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recovery.page_process_ended(orders), Answer::reload);
  EXPECT_EQ(recovery.page_process_ended(orders), Answer::show_connection_page);
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"kind", "stopped-working"},
                                              {"address", orders.serialize()},
                                              {"retry", orders.serialize()},
                                              {"retryIn", nullptr}}));

  // The page that says so dies as well, every time: it is reloaded as any page is, then left.
  const Url page = recovery.connection_page();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recovery.page_process_ended(page), Answer::reload);
  EXPECT_EQ(recovery.page_process_ended(page), Answer::leave);
  EXPECT_EQ(recovery.state()["kind"], "stopped-working");
  EXPECT_EQ(recovery.state()["address"], orders.serialize());
}

TEST_F(Recovery, AWebViewThatCannotBeMadeAgainShowsThatThePageStoppedWorking) {
  const Url orders = url("https://erp.corvanta.com/orders/7");
  EXPECT_EQ(recovery.webview_lost(orders), recovery.connection_page());
  EXPECT_EQ(recovery.state(), (nlohmann::json{{"kind", "stopped-working"},
                                              {"address", orders.serialize()},
                                              {"retry", orders.serialize()},
                                              {"retryIn", nullptr}}));
  // Lost again while the connection page was to show: the user's page stays the one retried.
  recovery.webview_lost(recovery.connection_page());
  EXPECT_EQ(recovery.state()["retry"], orders.serialize());
}

}  // namespace
}  // namespace skiff
