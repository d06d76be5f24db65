// The one stream of page events: documents end first, then connection recovery answers, then the
// log writes, whichever backend reported the event.
#include "skiff/core/page_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/runtime_fakes.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/runtime.hpp"
#include "tests/support/temp_folder.hpp"

namespace skiff {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHome = "https://erp.corvanta.com/";
constexpr const char* kConnectionPage = "skiff://localhost/connection.html";

Url url(std::string_view text) {
  return *Url::parse(text);
}

class ErpApplication final : public testing::StaticApplication {
 public:
  explicit ErpApplication(bool with_connection_page) {
    WindowSpec main;
    main.label = "main";
    main.url = url(kHome);
    if (with_connection_page) main.connection_page = url(kConnectionPage);
    windows.push_back(main);
  }
};

class PageEventsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::start(folder().path().string(), "client"); }

  static skiff::testing::TempFolder& folder() {
    static skiff::testing::TempFolder temp;
    return temp;
  }

  // The log's lines written since the last look.
  static std::vector<std::string> new_log_lines() {
    static std::size_t seen = 0;
    log::flush();
    std::string text = skiff::testing::read_file(folder().path() / "client.log");
    std::vector<std::string> lines;
    for (std::size_t at = seen, end; (end = text.find('\n', at)) != std::string::npos;
         at = end + 1) {
      lines.push_back(text.substr(at, end - at));
    }
    seen = text.size();
    return lines;
  }

  void SetUp() override {
    runtime_.set_loop(&loop_);
    new_log_lines();
  }

  bool document_ended_since(DocumentRef before) {
    return runtime_.current_document("main").serial != before.serial;
  }

  ErpApplication application_{true};
  PluginRegistry plugins_;
  Runtime runtime_{"key", plugins_, application_};
  testing::QueuedLoop loop_;
  PageEvents events_{runtime_, {"main", "main"}};
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(PageEventsTest, TheLogSeesAFailureThatRecoveryAnswered) {
  PageReaction reaction =
      events_.handle(LoadFailed{"https://erp.corvanta.com/orders?id=7", FailureKind::refused, false,
                                "Could not connect (g-io-error-quark 39)"});
  EXPECT_EQ(reaction.load, url(kConnectionPage));
  EXPECT_TRUE(reaction.failure_taken);
  EXPECT_FALSE(reaction.in_new_webview);
  auto lines = new_log_lines();
  EXPECT_TRUE(contains(lines,
                       "WARN navigation: first navigation to https://erp.corvanta.com/orders "
                       "failed: Could not connect (g-io-error-quark 39)"))
      << ::testing::PrintToString(lines);

  // The connection page's own failure is logged too, and answered by nothing.
  reaction = events_.handle(LoadFailed{kConnectionPage, FailureKind::refused, false, "gone"});
  EXPECT_EQ(reaction.load, std::nullopt);
  EXPECT_TRUE(contains(new_log_lines(), "navigation to skiff://localhost/connection.html failed"));
}

TEST_F(PageEventsTest, ACancelledOrUnknownFailureIsOnlyLogged) {
  PageReaction reaction =
      events_.handle(LoadFailed{kHome, std::nullopt, true, "Load request cancelled"});
  EXPECT_EQ(reaction.load, std::nullopt);
  EXPECT_FALSE(reaction.failure_taken);
  EXPECT_TRUE(contains(new_log_lines(), "INFO navigation: first navigation to"));
}

TEST_F(PageEventsTest, ACommitEndsTheDocumentAndAnErrorPageIsNoPageTheUserReached) {
  DocumentRef first = runtime_.current_document("main");
  events_.handle(LoadFailed{kHome, FailureKind::offline, false, "offline"});
  events_.handle(DocumentCommitted{kHome, true});
  EXPECT_TRUE(document_ended_since(first));
  EXPECT_EQ(runtime_.connection_recovery("main")->state()["kind"], "offline")
      << "the engine's error page keeps the failure";

  DocumentRef second = runtime_.current_document("main");
  events_.handle(DocumentCommitted{kHome, false});
  EXPECT_TRUE(document_ended_since(second));
  EXPECT_FALSE(runtime_.connection_recovery("main")->state().contains("kind"));

  DocumentRef third = runtime_.current_document("main");
  events_.handle(WebviewClosed{});
  EXPECT_TRUE(document_ended_since(third));
}

TEST_F(PageEventsTest, TheFirstLoadIsLoggedOnce) {
  events_.handle(LoadFinished{"https://erp.corvanta.com/start?token=secret"});
  events_.handle(LoadFinished{"https://erp.corvanta.com/next"});
  auto lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(contains(lines,
                       "INFO navigation: first navigation to https://erp.corvanta.com/start "
                       "loaded"));
}

struct ProcessEndCase {
  ProcessEnd kind;
  bool reloads;
  bool in_new_webview;
};

TEST_F(PageEventsTest, AnEndedPageProcessReloadsTheDocumentItShowed) {
  const ProcessEndCase cases[] = {
      {ProcessEnd::page_crashed, true, false},       {ProcessEnd::page_unresponsive, false, false},
      {ProcessEnd::page_out_of_memory, true, false}, {ProcessEnd::browser_exited, true, true},
      {ProcessEnd::ended_by_shell, false, false},    {ProcessEnd::other, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    PageReaction reaction = events_.handle(
        PageProcessEnded{c.kind, "the page process ended", "https://erp.corvanta.com/pending",
                         url("https://erp.corvanta.com/orders")});
    events_.handle(UserActed{});
    EXPECT_EQ(reaction.load,
              c.reloads ? std::optional(url("https://erp.corvanta.com/orders")) : std::nullopt);
    EXPECT_EQ(reaction.in_new_webview, c.in_new_webview);
  }
  // Logged with the address the web view showed (the log's rate limit lets 5 a minute through).
  EXPECT_TRUE(
      contains(new_log_lines(), "the page process ended showing https://erp.corvanta.com/pending"));
}

// One step of a hang's timeline: what happens `at` seconds after the first report, and what the
// stream answers.
struct HangStep {
  int at;
  PageEvent event;
  PageResponsiveness::Question question;
  std::optional<int> check_in;  // seconds
  bool reloads = false;
};

using Question = PageResponsiveness::Question;
const Url kOrders = url("https://erp.corvanta.com/orders");
const PageProcessEnded kHangReport{ProcessEnd::page_unresponsive, "unresponsive", kHome, kOrders};

void play(PageEvents& events, const std::vector<HangStep>& steps) {
  const auto t0 = PageEvents::Clock::now();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    PageReaction reaction = events.handle(step.event, t0 + std::chrono::seconds(step.at));
    EXPECT_EQ(reaction.question, step.question);
    EXPECT_EQ(reaction.check_in,
              step.check_in
                  ? std::optional(std::chrono::milliseconds(std::chrono::seconds(*step.check_in)))
                  : std::nullopt);
    EXPECT_EQ(reaction.load, step.reloads ? std::optional(kOrders) : std::nullopt);
    EXPECT_EQ(reaction.end_page_process, step.reloads);
  }
}

// WebView2 reports the hang again every few seconds while it lasts.
TEST_F(PageEventsTest, AHungPageIsAskedAboutOnceAndReloadedOnlyOnTheUsersWord) {
  play(events_, {
                    {0, kHangReport, Question::keep, 10},
                    {4, kHangReport, Question::keep, 6},
                    {8, kHangReport, Question::keep, 2},
                    {10, ResponsivenessCheck{}, Question::ask, std::nullopt},
                    {12, kHangReport, Question::keep, std::nullopt},
                    {16, kHangReport, Question::keep, std::nullopt},
                    // "Wait": asked again only if it still hangs much later.
                    {17, HangAnswered{false, kOrders}, Question::keep, 60},
                    {20, kHangReport, Question::keep, 57},
                    {76, kHangReport, Question::keep, 1},
                    {77, kHangReport, Question::ask, std::nullopt},
                    {78, HangAnswered{true, kOrders}, Question::keep, std::nullopt, true},
                    // The new page hangs too: a new hang, a new wait before asking.
                    {80, kHangReport, Question::keep, 10},
                });
  EXPECT_TRUE(contains(new_log_lines(), "the user reloads the page that does not respond"));
}

// WebKitGTK says it once; the backend comes back when the stream asked it to.
TEST_F(PageEventsTest, APageThatRespondsAgainClosesTheQuestionAndALateReloadDoesNothing) {
  play(events_, {
                    {0, kHangReport, Question::keep, 10},
                    {10, ResponsivenessCheck{}, Question::ask, std::nullopt},
                    {14, PageResponsive{}, Question::close, std::nullopt},
                    {15, HangAnswered{true, kOrders}, Question::keep, std::nullopt},
                    {16, kHangReport, Question::keep, 10},
                    // Responding again before the question: nothing to show or close.
                    {17, PageResponsive{}, Question::keep, std::nullopt},
                    {30, ResponsivenessCheck{}, Question::keep, std::nullopt},
                });
}

TEST_F(PageEventsTest, APageThatEndsOrIsReplacedWhileAskedClosesTheQuestion) {
  const PageEvent ends[] = {
      PageProcessEnded{ProcessEnd::page_crashed, "crashed", kHome, kOrders},
      DocumentCommitted{"https://erp.corvanta.com/other"},
      WebviewClosed{},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.index());
    play(events_, {
                      {0, kHangReport, Question::keep, 10},
                      {11, ResponsivenessCheck{}, Question::ask, std::nullopt},
                  });
    EXPECT_EQ(events_.handle(end).question, Question::close);
    events_.handle(UserActed{});
  }
}

TEST(PageEventsWithoutRecovery, AWindowWithoutAConnectionPageOnlyEndsDocumentsAndLogs) {
  ErpApplication application{false};
  PluginRegistry plugins;
  Runtime runtime{"key", plugins, application};
  PageEvents events{runtime, {"main", "main"}};
  PageReaction reaction = events.handle(LoadFailed{kHome, FailureKind::refused, false, "refused"});
  EXPECT_EQ(reaction.load, std::nullopt);
  EXPECT_FALSE(reaction.failure_taken);
  reaction =
      events.handle(PageProcessEnded{ProcessEnd::page_crashed, "crashed", kHome, url(kHome)});
  EXPECT_EQ(reaction.load, std::nullopt);
}

}  // namespace
}  // namespace skiff
