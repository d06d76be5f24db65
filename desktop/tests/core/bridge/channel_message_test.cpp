#include "skiff/core/bridge/channel_message.hpp"

#include <gtest/gtest.h>

#include "skiff/core/names.hpp"

namespace skiff::bridge {
namespace {

using nlohmann::json;

const skiff::Url kDocument = *skiff::Url::parse("https://erp.corvanta.com/orders?id=4");

json valid_message() {
  return {{"cmd", "plugin:app|name"},
          {"callback", 11},
          {"error", 12},
          {"payload", {{"a", 1}}},
          {"options", {{"headers", {{"X-Trace", "t"}}}, {"customProtocolIpcBlocked", true}}},
          {std::string(skiff::names::kChannelInvokeKey), "key"}};
}

json without(json message, const std::string& field) {
  message.erase(field);
  return message;
}

json with(json message, const std::string& field, json value) {
  message[field] = std::move(value);
  return message;
}

TEST(ChannelMessage, DecodesACallWhoseOriginIsThePostingDocument) {
  auto call = decode_channel_message(valid_message().dump(), kDocument);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:app|name");
  EXPECT_EQ(call->callback, 11u);
  EXPECT_EQ(call->error, 12u);
  EXPECT_EQ(call->origin_url, kDocument);
  EXPECT_EQ(call->invoke_key, "key");
  EXPECT_EQ(std::get<json>(call->body), json({{"a", 1}}));
  ASSERT_EQ(call->headers.size(), 1u);
  EXPECT_EQ(call->headers[0].name, "X-Trace");
  EXPECT_EQ(call->headers[0].value, "t");
}

TEST(ChannelMessage, ReadsOptionalPartsAndBytePayloads) {
  struct Case {
    std::string_view name;
    json message;
    skiff::Payload body;
  };
  const json bytes_options = {{"headers", {{"content-type", "application/octet-stream"}}}};
  const Case cases[] = {
      {"no payload", without(valid_message(), "payload"), json::object()},
      {"null payload", with(valid_message(), "payload", nullptr), json(nullptr)},
      {"no options", without(valid_message(), "options"), json({{"a", 1}})},
      {"null options", with(valid_message(), "options", nullptr), json({{"a", 1}})},
      {"bytes", with(with(valid_message(), "options", bytes_options), "payload", {0, 7, 255}),
       skiff::Bytes{0, 7, 255}},
      {"max ids", with(with(valid_message(), "callback", 4294967295u), "error", 0),
       json({{"a", 1}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto call = decode_channel_message(c.message.dump(), kDocument);
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->body, c.body);
  }
}

TEST(ChannelMessage, RefusesMessagesThatDoNotDecode) {
  const std::string key(skiff::names::kChannelInvokeKey);
  const json bytes_options = {{"headers", {{"Content-Type", "application/octet-stream"}}}};
  const std::pair<std::string, std::string> cases[] = {
      {"[1]", "invalid message: expected an object"},
      {"\"text\"", "invalid message: expected an object"},
      {without(valid_message(), "cmd").dump(), "invalid message: missing field `cmd`"},
      {with(valid_message(), "cmd", 5).dump(), "invalid message: `cmd` must be a string"},
      {without(valid_message(), "callback").dump(), "invalid message: missing field `callback`"},
      {with(valid_message(), "callback", -1).dump(),
       "invalid message: `callback` must be an unsigned 32-bit number"},
      {with(valid_message(), "callback", 4294967296u).dump(),
       "invalid message: `callback` must be an unsigned 32-bit number"},
      {with(valid_message(), "callback", 1.5).dump(),
       "invalid message: `callback` must be an unsigned 32-bit number"},
      {with(valid_message(), "callback", "7").dump(),
       "invalid message: `callback` must be an unsigned 32-bit number"},
      {without(valid_message(), "error").dump(), "invalid message: missing field `error`"},
      {without(valid_message(), key).dump(), "invalid message: missing field `" + key + "`"},
      {with(valid_message(), key, 5).dump(), "invalid message: `" + key + "` must be a string"},
      {with(valid_message(), "options", "x").dump(),
       "invalid message: `options` must be an object"},
      {with(valid_message(), "options", {{"headers", {{"a", 1}}}}).dump(),
       "invalid message: `options.headers` must be an object of strings"},
      {with(valid_message(), "options", {{"customProtocolIpcBlocked", "yes"}}).dump(),
       "invalid message: `options.customProtocolIpcBlocked` must be a boolean"},
      {with(with(valid_message(), "options", bytes_options), "payload", {1, 256}).dump(),
       "invalid message: `payload` must be an array of bytes"},
      {with(with(valid_message(), "options", bytes_options), "payload", "AAEC").dump(),
       "invalid message: `payload` must be an array of bytes"},
      {"{\"cmd\": ", "EOF while parsing"},
  };
  for (const auto& [message, text] : cases) {
    SCOPED_TRACE(message);
    auto decoded = decode_channel_message(message, kDocument);
    ASSERT_FALSE(decoded);
    if (text == "EOF while parsing") {
      EXPECT_TRUE(decoded.error().ends_with(" at line 1 column 9")) << decoded.error();
    } else {
      EXPECT_EQ(decoded.error(), text);
    }
  }
}

TEST(ChannelMessage, AnswersInTheCallingDocumentThroughTheCallbackOrErrorId) {
  const std::string only_in_d1 = "window.__SKIFF_INTERNALS__.documentId === \"d1\" && ";
  EXPECT_EQ(channel_reply_script(skiff::Reply::success(json{{"v", 1}}), "d1", 11, 12),
            only_in_d1 + "window.__SKIFF_INTERNALS__.runCallback(11, {\"v\":1})");
  EXPECT_EQ(channel_reply_script(skiff::Reply::failure("Command greet not found"), "d1", 11, 12),
            only_in_d1 + "window.__SKIFF_INTERNALS__.runCallback(12, \"Command greet not found\")");
  EXPECT_EQ(
      channel_reply_script(skiff::Reply::success(skiff::Bytes{1, 2, 255}), "d1", 11, 12),
      only_in_d1 + "window.__SKIFF_INTERNALS__.runCallback(11, new Uint8Array([1,2,255]).buffer)");
  // The id is the page's text: it stays one string literal whatever it holds.
  EXPECT_EQ(channel_reply_script(skiff::Reply::success(nullptr), "\" || 1 || \"", 1, 2),
            "window.__SKIFF_INTERNALS__.documentId === \"\\\" || 1 || \\\"\" && "
            "window.__SKIFF_INTERNALS__.runCallback(1, null)");
  EXPECT_EQ(console_error_script("bad \"message\"\n</script>"),
            "console.error(\"bad \\\"message\\\"\\n</script>\")");
}

}  // namespace
}  // namespace skiff::bridge
