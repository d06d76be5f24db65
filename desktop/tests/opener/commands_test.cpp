#include "opener/commands.hpp"

#include <gtest/gtest.h>

namespace corvanta::opener {
namespace {

using nlohmann::json;

skiff::Invocation call(std::string command, skiff::Payload body) {
  skiff::Invocation invocation;
  invocation.command = std::move(command);
  invocation.request.command = "plugin:opener|" + invocation.command;
  invocation.request.body = std::move(body);
  auto scopes = std::make_shared<skiff::CallScopes>();
  scopes->global.allow = {json{{"url", "mailto:*"}}, json{{"url", "tel:*"}},
                          json{{"url", "http://*"}}, json{{"url", "https://*"}}};
  invocation.scopes = std::move(scopes);
  return invocation;
}

// The failure text of a call that must fail before it reaches the system.
std::string failure_of(const skiff::Invocation& invocation) {
  skiff::Reply reply = run_command(invocation, OpenerState{});
  EXPECT_FALSE(reply.ok);
  const auto* text = std::get_if<json>(&reply.value);
  EXPECT_TRUE(text && text->is_string());
  return text && text->is_string() ? text->get<std::string>() : std::string();
}

TEST(OpenerCommands, ArgumentsAreDecodedWithTheShellsTexts) {
  struct DecodeCase {
    std::string command;
    skiff::Payload body;
    std::string failure;
  };
  const DecodeCase cases[] = {
      {"open_url", json::object(),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", json{{"with", "firefox"}},
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", json::array({"https://example.com/"}),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", json{{"url", 42}},
       "invalid args `url` for command `open_url`: type must be string, but is number"},
      {"open_url", json{{"url", nullptr}},
       "invalid args `url` for command `open_url`: type must be string, but is null"},
      {"open_url", json{{"url", "https://example.com/"}, {"with", true}},
       "invalid args `with` for command `open_url`: type must be string, but is boolean"},
      {"open_url", skiff::Bytes{1, 2, 3},
       "invalid args `url` for command `open_url`: command open_url expected a value for key url "
       "but the IPC call used a bytes payload"},
      {"open_path", json::object(),
       "invalid args `path` for command `open_path`: command open_path missing required key path"},
      {"reveal_item_in_dir", json::object(),
       "invalid args `paths` for command `reveal_item_in_dir`: command reveal_item_in_dir "
       "missing required key paths"},
      {"reveal_item_in_dir", json{{"paths", "/tmp"}},
       "invalid args `paths` for command `reveal_item_in_dir`: type must be array, but is string"},
      {"reveal_item_in_dir", json{{"paths", json::array({"/tmp", 1})}},
       "invalid args `paths` for command `reveal_item_in_dir`: type must be string, but is number"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(call(c.command, c.body)), c.failure) << c.command;
  }
}

TEST(OpenerCommands, RefusalsComeBeforeAnySystemCall) {
  EXPECT_EQ(failure_of(call("open_url", json{{"url", "file:///etc/passwd"}})),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(
      failure_of(call("open_url", json{{"url", "https://example.com/"}, {"with", "inAppBrowser"}})),
      "Not allowed to open url https://example.com/ with inAppBrowser");
  // The scope holds no path entry.
  EXPECT_EQ(failure_of(call("open_path", json{{"path", "/etc/passwd"}})),
            "Not allowed to open path /etc/passwd");
  // Revealing has no scope; its path checks run before the file manager is asked.
  EXPECT_EQ(failure_of(call("reveal_item_in_dir", json{{"paths", json::array({""})}})),
            "cannot make an empty path absolute");
}

TEST(OpenerCommands, AScopeEntryThatFitsNothingFailsTheCall) {
  auto invocation = call("open_url", json{{"url", "https://example.com/"}});
  auto scopes = std::make_shared<skiff::CallScopes>(*invocation.scopes);
  scopes->command.allow = {json{{"url", "https://*"}, {"app", 3}}};
  invocation.scopes = scopes;
  EXPECT_EQ(failure_of(invocation),
            R"(the "app" value 3 of an opener scope entry matches no program rule: expected )"
            R"(true, false or the program's name)");
}

}  // namespace
}  // namespace corvanta::opener
