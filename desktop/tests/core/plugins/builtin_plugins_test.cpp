#include "skiff/core/plugins/builtin.hpp"

#include <gtest/gtest.h>

#include "../../support/runtime_fakes.hpp"
#include "skiff/core/bridge/command_name.hpp"
#include "skiff/core/names.hpp"

namespace skiff {
namespace {

using nlohmann::json;

// The built-in plug-ins, set up on a runtime with one recording window labelled "main".
class BuiltinPlugins : public ::testing::Test {
 protected:
  BuiltinPlugins() {
    for (auto& plugin : builtin_plugins()) registry_.add(std::move(plugin));
    for (const auto& plugin : registry_.all()) plugin->setup(runtime_);
  }

  // Runs one command as the page of `caller` and returns its reply; "<unhandled>" when the
  // plug-in does not know the command.
  std::optional<Reply> run(std::string_view plugin, std::string command, json args = json::object(),
                           WebviewLabel caller = {"main", "main"}) {
    Invocation invocation;
    invocation.command = std::move(command);
    invocation.request.body = std::move(args);
    invocation.request.document = "d1";
    invocation.request.document_leaving = leaving_;
    invocation.caller = std::move(caller);
    invocation.scopes = std::make_shared<CallScopes>();
    std::optional<Reply> reply;
    invocation.reply = [&reply](Reply r) { reply = std::move(r); };
    if (!registry_.find(plugin)->handle(invocation)) return std::nullopt;
    return reply;
  }

  json ok(std::string_view plugin, std::string command, json args = json::object()) {
    auto reply = run(plugin, command, std::move(args));
    if (!reply || !reply->ok) {
      ADD_FAILURE() << plugin << "|" << command << " failed";
      return nullptr;
    }
    return std::get<json>(reply->value);
  }

  std::string failure(std::string_view plugin, std::string command, json args = json::object()) {
    auto reply = run(plugin, command, std::move(args));
    if (!reply || reply->ok) return "<not a failure>";
    return std::get<json>(reply->value).get<std::string>();
  }

  bool leaving_ = false;  // the calls come from a document that is being left
  PluginRegistry registry_;
  testing::StaticApplication application_;
  Runtime runtime_{"key", registry_, application_};
  testing::RecordingWindow& window_ = testing::open_recording_window(runtime_, "main");
};

TEST_F(BuiltinPlugins, AreTheShellsTenPluginsInOrder) {
  std::vector<std::string_view> names;
  for (const auto& plugin : registry_.all()) names.push_back(plugin->name());
  EXPECT_EQ(names,
            (std::vector<std::string_view>{"app", "__skiff-channel__", "event", "image", "menu",
                                           "path", "resources", "tray", "webview", "window"}));
}

// The plug-in the shell's channel-data command names: it hands out what the shell holds for a
// channel, each piece once, and refuses a channel that holds nothing.
TEST_F(BuiltinPlugins, ChannelFetchAnswersFromTheChannelDataTheShellHolds) {
  const bridge::CommandName name = bridge::split_command(names::kChannelFetchCommand);
  ASSERT_TRUE(name.is_plugin);
  EXPECT_EQ(failure(name.plugin, std::string(name.command), {{"id", 7}}),
            "channel id 7 holds no data");
  EXPECT_EQ(failure(name.plugin, std::string(name.command)),
            "invalid args `id` for command `fetch`: command fetch missing required key id");

  runtime_.channel_data().put(7, {1, 2, 3});
  runtime_.channel_data().put(7, {4});
  for (const Bytes& expected : {Bytes{1, 2, 3}, Bytes{4}}) {
    auto reply = run(name.plugin, std::string(name.command), {{"id", 7}});
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(std::get<Bytes>(reply->value), expected);
  }
  EXPECT_EQ(failure(name.plugin, std::string(name.command), {{"id", 7}}),
            "channel id 7 holds no data");
  EXPECT_FALSE(run(name.plugin, "send"));
}

TEST_F(BuiltinPlugins, AppAnswersTheApplicationsIdentity) {
  EXPECT_EQ(ok("app", "name"), "Corvanta ERP");
  EXPECT_EQ(ok("app", "version"), "1.0.0");
  EXPECT_EQ(ok("app", "identifier"), "com.corvanta.erp");
  EXPECT_EQ(ok("app", "bundle_type"), "nsis");
  application_.info.bundle_type = std::nullopt;
  EXPECT_EQ(ok("app", "bundle_type"), nullptr);
  EXPECT_EQ(ok("app", std::string(kShellVersionCommand)), names::kShellVersion);
  EXPECT_EQ(ok("app", "supports_multiple_windows"), true);
  EXPECT_FALSE(run("app", "app_hide"));
}

TEST_F(BuiltinPlugins, EventListenersReceiveEmittedEventsUntilRemoved) {
  const json id = ok("event", "listen", {{"event", "orders/changed"}, {"handler", 77}});
  ok("event", "emit", {{"event", "orders/changed"}, {"payload", {{"n", 1}}}});
  ok("event", "emit", {{"event", "other"}, {"payload", 2}});
  ASSERT_EQ(window_.scripts.size(), 1u);
  EXPECT_EQ(window_.scripts[0],
            "window.__SKIFF_INTERNALS__.documentId === \"d1\" && "
            "window.__SKIFF_INTERNALS__.runCallback(77, {\"event\":\"orders/changed\",\"id\":" +
                id.dump() + ",\"payload\":{\"n\":1}})");

  ok("event", "emit_to", {{"target", "main"}, {"event", "orders/changed"}});
  ok("event", "emit_to", {{"target", {{"label", "main"}}}, {"event", "orders/changed"}});
  ok("event", "emit_to", {{"target", "elsewhere"}, {"event", "orders/changed"}});
  EXPECT_EQ(window_.scripts.size(), 3u);

  ok("event", "unlisten", {{"event", "orders/changed"}, {"eventId", id}});
  ok("event", "emit", {{"event", "orders/changed"}});
  EXPECT_EQ(window_.scripts.size(), 3u);
}

TEST_F(BuiltinPlugins, ACloseRequestedListenerKeepsTheWindowOpen) {
  EXPECT_TRUE(runtime_.close_requested("main"));
  const json id = ok("event", "listen", {{"event", names::kCloseRequestedEvent}, {"handler", 5}});
  EXPECT_FALSE(runtime_.close_requested("main"));
  ok("event", "unlisten", {{"event", names::kCloseRequestedEvent}, {"eventId", id}});
  EXPECT_TRUE(runtime_.close_requested("main"));
}

TEST_F(BuiltinPlugins, ListenersEndWithTheirDocument) {
  ok("event", "listen", {{"event", names::kCloseRequestedEvent}, {"handler", 5}});
  ok("event", "listen", {{"event", "orders/changed"}, {"handler", 6}});
  ok("app", "register_listener", {{"event", "back-button"}, {"handler", 7}});
  runtime_.document_ended("main");
  EXPECT_TRUE(runtime_.close_requested("main"));
  ok("event", "emit", {{"event", "orders/changed"}});
  EXPECT_FALSE(runtime_.listeners().any("plugin:app:back-button", "main"));
  EXPECT_TRUE(window_.scripts.empty());
}

// A listener asked for from pagehide may arrive after the next document began: it is never
// registered, so it cannot keep the window open for a page that is gone.
TEST_F(BuiltinPlugins, ADocumentBeingLeftRegistersNoListener) {
  leaving_ = true;
  const std::string refused = "the document is being left: no listener is registered";
  EXPECT_EQ(failure("event", "listen", {{"event", names::kCloseRequestedEvent}, {"handler", 5}}),
            refused);
  EXPECT_EQ(failure("app", "register_listener", {{"event", "back-button"}, {"handler", 7}}),
            refused);
  EXPECT_TRUE(runtime_.close_requested("main"));
  EXPECT_FALSE(runtime_.listeners().any("plugin:app:back-button", "main"));
}

// Native text (a dropped file's name, say) need not be UTF-8: it reaches the page repaired.
TEST_F(BuiltinPlugins, EventPayloadsThatAreNotUtf8ReachThePageRepaired) {
  ok("event", "listen", {{"event", names::kDragDropEvent}, {"handler", 8}});
  runtime_.emit_to("main", std::string(names::kDragDropEvent),
                   {{"paths", {"/tmp/caf\xE9 \xFF.txt"}}});
  ASSERT_EQ(window_.scripts.size(), 1u);
  EXPECT_NE(window_.scripts[0].find("\"paths\":[\"/tmp/caf\xEF\xBF\xBD \xEF\xBF\xBD.txt\"]"),
            std::string::npos)
      << window_.scripts[0];
}

TEST_F(BuiltinPlugins, EventNamesAndTargetsAreChecked) {
  const std::string invalid_name =
      "Event name must not be empty and must include only alphanumeric characters, `-`, `/`, `:` "
      "and `_`.";
  for (std::string_view name : {"", "a b", "x\"); alert(1); (\"", "é"}) {
    EXPECT_EQ(failure("event", "listen", {{"event", name}, {"handler", 1}}), invalid_name);
    EXPECT_EQ(failure("event", "emit", {{"event", name}}), invalid_name);
  }
  EXPECT_EQ(failure("event", "emit_to", {{"target", 5}, {"event", "e"}}),
            "invalid event target: expected a label, {\"label\": ...} or {\"kind\": \"Any\"}");
  EXPECT_EQ(failure("event", "listen", {{"event", "e"}, {"handler", -1}}),
            "invalid args `handler` for command `listen`: invalid value: -1, expected an integer "
            "from 0 to 4294967295");
}

TEST_F(BuiltinPlugins, AppListenersAreKeptApartFromPageEvents) {
  const json id = ok("app", "register_listener", {{"event", "back-button"}, {"handler", 3}});
  EXPECT_TRUE(runtime_.listeners().any("plugin:app:back-button", "main"));
  EXPECT_FALSE(runtime_.listeners().any("back-button", "main"));
  ok("app", "remove_listener", {{"event", "back-button"}, {"id", id}});
  EXPECT_FALSE(runtime_.listeners().any("plugin:app:back-button", "main"));
}

TEST_F(BuiltinPlugins, WindowQueriesReadTheLiveWindow) {
  EXPECT_EQ(ok("window", "title"), "Corvanta ERP");
  EXPECT_EQ(ok("window", "inner_size"), json({{"width", 1440}, {"height", 900}}));
  EXPECT_EQ(ok("window", "outer_position"), json({{"x", 240}, {"y", 70}}));
  EXPECT_EQ(ok("window", "scale_factor"), 1.5);
  EXPECT_EQ(ok("window", "theme"), "dark");
  EXPECT_EQ(ok("window", "is_maximized"), false);
  ok("window", "internal_toggle_maximize");
  EXPECT_EQ(ok("window", "is_maximized"), true);
  EXPECT_EQ(ok("window", "get_all_windows"), json({"main"}));
  EXPECT_EQ(ok("window", "title", {{"label", "main"}}), "Corvanta ERP");
  EXPECT_EQ(failure("window", "title", {{"label", "other"}}), "window not found");
  EXPECT_EQ(failure("window", "current_monitor"), "monitor queries are not supported by Skiff");
  EXPECT_EQ(failure("window", "cursor_position"), "the cursor position is not supported by Skiff");
  EXPECT_FALSE(run("window", "set_title", {{"value", "x"}}));
  EXPECT_FALSE(run("window", "close"));
}

TEST_F(BuiltinPlugins, WebviewQueriesReadTheLiveWebview) {
  EXPECT_EQ(ok("webview", "get_all_webviews"),
            json({{{"windowLabel", "main"}, {"label", "main"}}}));
  EXPECT_EQ(ok("webview", "webview_size"), json({{"width", 1440}, {"height", 900}}));
  EXPECT_EQ(ok("webview", "webview_position"), json({{"x", 0}, {"y", 0}}));
  EXPECT_EQ(failure("webview", "internal_toggle_devtools"),
            "developer tools are not available in Skiff");
  EXPECT_FALSE(run("webview", "create_webview"));
}

TEST_F(BuiltinPlugins, UnsupportedFeaturesAnswerAClearError) {
  EXPECT_EQ(failure("image", "new"), "images are not supported by Skiff");
  EXPECT_EQ(failure("menu", "popup"), "menus are not supported by Skiff");
  EXPECT_EQ(failure("tray", "new"), "tray icons are not supported by Skiff");
  EXPECT_EQ(failure("resources", "close", {{"rid", 4}}), "resource id 4 is invalid");
  EXPECT_EQ(failure("resources", "close"),
            "invalid args `rid` for command `close`: command close missing required key rid");
  EXPECT_FALSE(run("menu", "nonsense"));
}

TEST_F(BuiltinPlugins, PathAnswersInThePlatformsStyle) {
#ifdef _WIN32
  EXPECT_EQ(ok("path", "join", {{"paths", {"C:\\a", "b"}}}), "C:\\a\\b");
#else
  EXPECT_EQ(ok("path", "join", {{"paths", {"/a", "b", "../c"}}}), "/a/c");
  EXPECT_EQ(ok("path", "basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}), "b");
  EXPECT_EQ(ok("path", "extname", {{"path", "/a/b.txt"}}), "txt");
  EXPECT_EQ(ok("path", "dirname", {{"path", "/a/b.txt"}}), "/a");
  EXPECT_EQ(ok("path", "is_absolute", {{"path", "/a"}}), true);
  EXPECT_EQ(ok("path", "resolve", {{"paths", {"/x", "y"}}}), "/x/y");
#endif
  EXPECT_EQ(failure("path", "dirname", {{"path", ""}}), "the path has no parent");
  const json data = ok("path", "resolve_directory", {{"directory", "appData"}, {"path", "db"}});
  EXPECT_NE(data.get<std::string>().find("com.corvanta.erp"), std::string::npos);
  EXPECT_EQ(failure("path", "resolve_directory", {{"directory", "nowhere"}}),
            "unknown base directory nowhere");
}

TEST_F(BuiltinPlugins, CommandsRunBeforeSetupFailInsteadOfCrashing) {
  auto fresh = builtin_plugins();
  Invocation invocation;
  invocation.command = "name";
  invocation.reply = [](Reply) {};
  EXPECT_THROW(fresh.front()->handle(invocation), std::logic_error);
}

}  // namespace
}  // namespace skiff
