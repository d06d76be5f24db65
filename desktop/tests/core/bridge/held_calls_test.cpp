// The endpoint requests a web view holds open: each is completed exactly once, by its call's
// answer, or, for an unanswered call, past the bound of its document, when its document ends or
// when the web view goes; the reply paths may be let go on any thread.
#include "skiff/core/bridge/held_calls.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/runtime_fakes.hpp"
#include "skiff/core/bridge/endpoint_reply.hpp"

namespace skiff::bridge {
namespace {

constexpr std::size_t kBound = HeldCalls::kUnansweredPerDocument;
const HttpResponse kUnanswered = unanswered_call_response();

class HeldCallsTest : public ::testing::Test {
 protected:
  HeldCallsTest() { runtime_.set_loop(&loop_); }

  // Holds request `n`; its completions are recorded under n.
  std::function<void(HttpResponse)> hold(int n) {
    return held_->hold(
        [this, n](const HttpResponse& response) { completions_[n].push_back(response.status); });
  }

  // Holds `count` requests numbered from `first` and lets their reply paths go unanswered.
  void hold_unanswered(int first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) hold(first + int(i));
    loop_.run_all();
  }

  std::size_t completed() const { return completions_.size(); }
  std::vector<int> completions_of(int n) const {
    auto found = completions_.find(n);
    return found == completions_.end() ? std::vector<int>{} : found->second;
  }

  testing::StaticApplication application_;
  PluginRegistry plugins_;
  Runtime runtime_{"key", plugins_, application_};
  testing::QueuedLoop loop_;
  std::map<int, std::vector<int>> completions_;
  std::shared_ptr<HeldCalls> held_ = std::make_shared<HeldCalls>(runtime_, "main");
};

TEST_F(HeldCallsTest, AnAnsweredRequestIsCompletedOnceWithItsAnswer) {
  auto reply = hold(1);
  reply(HttpResponse{200, {}, {'o', 'k'}});
  reply(HttpResponse{500, {}, {}});
  reply = nullptr;
  loop_.run_all();
  held_->document_ended();
  held_.reset();
  EXPECT_EQ(completions_of(1), std::vector<int>{200});
}

TEST_F(HeldCallsTest, ADocumentKeepsAtMostTheBoundOfUnansweredCallsTheOldestCompletedFirst) {
  hold_unanswered(0, kBound);
  EXPECT_EQ(completed(), 0u);

  hold_unanswered(int(kBound), 3);
  ASSERT_EQ(completed(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(completions_of(n), std::vector<int>{kUnanswered.status});

  // A call still running is not counted: it may yet be answered.
  auto running = hold(1000);
  hold_unanswered(2000, 1);
  EXPECT_EQ(completions_of(3), std::vector<int>{kUnanswered.status});
  running(HttpResponse{200, {}, {}});
  EXPECT_EQ(completions_of(1000), std::vector<int>{200});
}

TEST_F(HeldCallsTest, TheBoundIsPerDocumentAndAnEndedDocumentsRequestsAreCompleted) {
  hold_unanswered(0, kBound);
  auto running = hold(500);

  runtime_.document_ended("main");
  held_->document_ended();
  EXPECT_EQ(completed(), kBound + 1);
  EXPECT_EQ(completions_of(500), std::vector<int>{kUnanswered.status});
  // Its answer comes too late: the request was completed.
  running(HttpResponse{200, {}, {}});
  EXPECT_EQ(completions_of(500), std::vector<int>{kUnanswered.status});

  // The new document has a bound of its own.
  completions_.clear();
  hold_unanswered(1000, kBound);
  EXPECT_EQ(completed(), 0u);
}

TEST_F(HeldCallsTest, AReplyPathLetGoAfterItsDocumentEndedCompletesAtOnce) {
  auto reply = hold(1);
  runtime_.document_ended("main");
  reply = nullptr;
  loop_.run_all();
  EXPECT_EQ(completions_of(1), std::vector<int>{kUnanswered.status});
}

TEST_F(HeldCallsTest, TheWebviewGoingCompletesEveryRequestAndLaterRepliesAreDropped) {
  auto running = hold(1);
  hold_unanswered(2, 5);
  held_.reset();
  EXPECT_EQ(completed(), 6u);
  running(HttpResponse{200, {}, {}});
  running = nullptr;
  loop_.run_all();
  EXPECT_EQ(completions_of(1), std::vector<int>{kUnanswered.status});
}

TEST_F(HeldCallsTest, ReplyPathsLetGoOnAnotherThreadAreSettledOnTheWindowThread) {
  std::vector<std::function<void(HttpResponse)>> replies;
  for (std::size_t i = 0; i <= kBound; ++i) replies.push_back(hold(int(i)));
  std::thread([&replies] { replies.clear(); }).join();
  EXPECT_EQ(completed(), 0u);
  loop_.run_all();
  EXPECT_EQ(completions_of(0), std::vector<int>{kUnanswered.status});
  EXPECT_EQ(completed(), 1u);
}

}  // namespace
}  // namespace skiff::bridge
