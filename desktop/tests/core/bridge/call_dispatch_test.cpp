#include "skiff/core/bridge/call_dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/runtime_fakes.hpp"
#include "skiff/core/names.hpp"

namespace skiff::bridge {
namespace {

constexpr std::string_view kKey = "0123456789abcdefABCD";
const WebviewLabel kMain{"main", "main"};

// An application that refuses the commands in `refused` and admits the rest with `scopes`;
// of its own commands it knows only "greet". It keeps every call it is asked about.
class RulesApplication final : public testing::StaticApplication {
 public:
  CallVerdict admit_call(const CallRequest& call, const WebviewLabel&) const override {
    asked.push_back(call.command);
    if (std::find(refused.begin(), refused.end(), call.command) != refused.end())
      return CallVerdict::refuse("refused: " + call.command);
    return CallVerdict::admit(scopes);
  }
  bool handle_app_command(Invocation& invocation) override {
    handled.push_back(invocation.command);
    if (invocation.command != "greet") return false;
    invocation.reply(Reply::success("hello"));
    return true;
  }

  std::vector<std::string> refused;
  std::shared_ptr<const CallScopes> scopes;
  mutable std::vector<std::string> asked;
  std::vector<std::string> handled;
};

// A plug-in that keeps every call it takes and answers null; it knows only "known".
class RecordingPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "probe"; }
  bool handle(Invocation& invocation) override {
    calls.push_back(invocation);
    if (invocation.command != "known") return false;
    invocation.reply(Reply::success(nullptr));
    return true;
  }
  std::vector<Invocation> calls;
};

// A plug-in that fails in the middle of its work.
class ThrowingPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "probe"; }
  bool handle(Invocation&) override { throw std::runtime_error("disk on fire"); }
};

// A plug-in that answers twice and then says it did not handle the call.
class SloppyPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "probe"; }
  bool handle(Invocation& invocation) override {
    invocation.reply(Reply::success(1));
    invocation.reply(Reply::success(2));
    return false;
  }
};

class CallDispatchTest : public ::testing::Test {
 protected:
  CallDispatchTest() { plugins_.add(probe_); }

  struct Outcome {
    std::vector<Reply> replies;
    std::string diagnostics;
    bool before_run_asked = false;
  };

  Outcome call(std::string command, std::string_view key = kKey,
               std::optional<std::string> before_run_refusal = std::nullopt) {
    Outcome outcome;
    CallDispatch dispatch(plugins_, std::string(kKey), application_,
                          [&outcome](std::string_view line) { outcome.diagnostics += line; });
    CallRequest request;
    request.command = std::move(command);
    request.origin_url = *Url::parse("https://erp.corvanta.com/");
    request.invoke_key = std::string(key);
    dispatch.dispatch(
        std::move(request), kMain,
        [&outcome](Reply reply) { outcome.replies.push_back(std::move(reply)); },
        [&](const CallRequest&) {
          outcome.before_run_asked = true;
          return before_run_refusal;
        });
    return outcome;
  }

  static std::string failure_text(const Outcome& outcome) {
    if (outcome.replies.size() != 1 || outcome.replies.front().ok) return "<no single failure>";
    return std::get<nlohmann::json>(outcome.replies.front().value).get<std::string>();
  }

  PluginRegistry plugins_;
  RulesApplication application_;
  std::shared_ptr<RecordingPlugin> probe_ = std::make_shared<RecordingPlugin>();
};

TEST_F(CallDispatchTest, DropsACallWithAWrongKeyWithoutReplyAndWithOneLineNamingNeitherKey) {
  for (std::string_view wrong :
       {"", "0123456789abcdefABCE", "0123456789abcdefABC", "0123456789abcdefABCDE", "x"}) {
    SCOPED_TRACE(wrong);
    Outcome outcome = call("plugin:probe|known", wrong);
    EXPECT_TRUE(outcome.replies.empty());
    EXPECT_FALSE(outcome.before_run_asked);
    EXPECT_EQ(std::count(outcome.diagnostics.begin(), outcome.diagnostics.end(), '\n'), 1);
    EXPECT_EQ(outcome.diagnostics.find(kKey), std::string::npos);
    if (!wrong.empty()) {
      EXPECT_EQ(outcome.diagnostics.find(wrong), std::string::npos);
    }
  }
  EXPECT_TRUE(application_.asked.empty());
  EXPECT_TRUE(probe_->calls.empty());
}

// A page can send wrong keys at will: the lines are as many a minute as the log's, however many
// calls come, and the first one counts them.
TEST_F(CallDispatchTest, WrongKeyLinesAreRateLimited) {
  std::vector<std::string> lines;
  CallDispatch dispatch(plugins_, std::string(kKey), application_,
                        [&lines](std::string_view line) { lines.emplace_back(line); });
  for (int i = 0; i < 100; ++i) {
    CallRequest request;
    request.command = "plugin:probe|known";
    request.invoke_key = "wrong";
    dispatch.dispatch(std::move(request), kMain,
                      [](Reply) { FAIL() << "a wrong key got a reply"; });
  }
  ASSERT_EQ(lines.size(), std::size_t(CallDispatch::kWrongKeyLines));
  EXPECT_EQ(lines.front(),
            "Skiff: dropped a page call that presented a wrong invoke key (1 this run)\n");
  EXPECT_TRUE(probe_->calls.empty());
}

TEST_F(CallDispatchTest, AnswersWithTheRefusalOfTheApplicationThenOfTheTransport) {
  application_.refused = {"plugin:probe|known"};
  Outcome refused = call("plugin:probe|known", kKey, "not now");
  EXPECT_EQ(failure_text(refused), "refused: plugin:probe|known");
  EXPECT_FALSE(refused.before_run_asked);

  application_.refused.clear();
  Outcome held_back = call("plugin:probe|known", kKey, "not now");
  EXPECT_EQ(failure_text(held_back), "not now");
  EXPECT_TRUE(held_back.before_run_asked);
  EXPECT_TRUE(probe_->calls.empty());
}

TEST_F(CallDispatchTest, AnswersAnAdmittedCallThatFindsNothingToRunIt) {
  struct Case {
    std::string command;
    std::string text;
  };
  const Case cases[] = {
      {"plugin:tray|new", "plugin tray not found"},
      {"plugin:probe|title", "Command title not found"},
      {"plugin:probe|title|extra", "Command title not found"},
      {"plugin:probe", "Command  not found"},
      {"wave", "Command wave not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(failure_text(call(c.command)), c.text);
  }
}

TEST_F(CallDispatchTest, ExemptsTheChannelDataCommandFromTheApplicationsRules) {
  application_.refused = {std::string(names::kChannelFetchCommand)};
  EXPECT_EQ(failure_text(call(std::string(names::kChannelFetchCommand))),
            "plugin __skiff-channel__ not found");
  EXPECT_TRUE(application_.asked.empty());
}

TEST_F(CallDispatchTest, DispatchesAdmittedCallsWithTheCommandPartAndTheApplicationsScopes) {
  auto scopes = std::make_shared<CallScopes>();
  scopes->global.allow.push_back("a scope");
  application_.scopes = scopes;
  EXPECT_TRUE(call("plugin:probe|known").replies.front().ok);

  application_.scopes = nullptr;
  call("plugin:probe|known");

  ASSERT_EQ(probe_->calls.size(), 2u);
  EXPECT_EQ(probe_->calls[0].command, "known");
  EXPECT_EQ(probe_->calls[0].request.command, "plugin:probe|known");
  EXPECT_EQ(probe_->calls[0].caller.window, "main");
  EXPECT_EQ(probe_->calls[0].scopes, scopes);
  // A plug-in always gets scopes, empty ones when the application gave none.
  ASSERT_TRUE(probe_->calls[1].scopes);
  EXPECT_TRUE(probe_->calls[1].scopes->global.allow.empty());
}

TEST_F(CallDispatchTest, AHandlerThatThrowsOrAnswersTwiceStillGivesOneReply) {
  plugins_.add(std::make_shared<ThrowingPlugin>());
  EXPECT_EQ(failure_text(call("plugin:probe|join")), "disk on fire");

  plugins_.add(std::make_shared<SloppyPlugin>());
  Outcome outcome = call("plugin:probe|join");
  ASSERT_EQ(outcome.replies.size(), 1u);
  EXPECT_EQ(std::get<nlohmann::json>(outcome.replies.front().value), 1);
}

TEST_F(CallDispatchTest, ApplicationCommandsGoToTheApplicationHandler) {
  Outcome greeted = call("greet");
  ASSERT_EQ(greeted.replies.size(), 1u);
  EXPECT_EQ(std::get<nlohmann::json>(greeted.replies.front().value), "hello");
  EXPECT_EQ(failure_text(call("wave")), "Command wave not found");
  EXPECT_EQ(application_.handled, (std::vector<std::string>{"greet", "wave"}));
  EXPECT_TRUE(probe_->calls.empty());
}

}  // namespace
}  // namespace skiff::bridge
