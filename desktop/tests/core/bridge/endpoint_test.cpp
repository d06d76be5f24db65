#include <gtest/gtest.h>

#include "skiff/core/bridge/endpoint_reply.hpp"
#include "skiff/core/bridge/endpoint_request.hpp"
#include "skiff/core/names.hpp"

namespace skiff::bridge {
namespace {

using skiff::names::kCallbackHeader;
using skiff::names::kErrorHeader;
using skiff::names::kInvokeKeyHeader;
using skiff::names::kReplyStatusHeader;

constexpr std::string_view kKey = "0123456789abcdefABCD";

skiff::HttpRequest valid_request() {
  skiff::HttpRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/plugin%3Aapp%7Cname";
  request.headers = {
      {"Content-Type", "application/json"}, {std::string(kInvokeKeyHeader), std::string(kKey)},
      {"Origin", "skiff://localhost"},      {std::string(kCallbackHeader), "7"},
      {std::string(kErrorHeader), "8"},
  };
  const std::string body = R"({"a":1})";
  request.body.assign(body.begin(), body.end());
  return request;
}

skiff::HttpRequest with_header(skiff::HttpRequest request, std::string_view name,
                               std::optional<std::string> value) {
  std::erase_if(request.headers, [&](const skiff::Header& h) { return h.name == name; });
  if (value) request.headers.push_back({std::string(name), *value});
  return request;
}

skiff::HttpRequest with_body(skiff::HttpRequest request, std::string_view body) {
  request.body.assign(body.begin(), body.end());
  return request;
}

std::string text(const std::vector<std::uint8_t>& body) {
  return std::string(body.begin(), body.end());
}

std::string header(const skiff::HttpResponse& response, std::string_view name) {
  return std::string(skiff::find_header(response.headers, name).value_or("<absent>"));
}

void expect_cors(const skiff::HttpResponse& response) {
  EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), kReplyStatusHeader);
}

TEST(Endpoint, RefusesRequestsThatFailAStepWithItsText) {
  const std::string key(kInvokeKeyHeader), cb(kCallbackHeader), err(kErrorHeader);
  struct Case {
    std::string_view name;
    skiff::HttpRequest request;
    std::string text;
  };
  const Case cases[] = {
      {"no key", with_header(valid_request(), key, std::nullopt), "missing " + key + " header"},
      {"key not printable", with_header(valid_request(), key, "k\xC3\xA9y"),
       key + " header value must be a string"},
      {"no origin", with_header(valid_request(), "Origin", std::nullopt), "missing Origin header"},
      {"origin not printable", with_header(valid_request(), "Origin", "https://\x01x"),
       "Origin header value must be a string"},
      {"null origin", with_header(valid_request(), "Origin", "null"),
       "Origin header is not a valid URL"},
      {"relative origin", with_header(valid_request(), "Origin", "/x"),
       "Origin header is not a valid URL"},
      {"no callback", with_header(valid_request(), cb, std::nullopt), "missing " + cb + " header"},
      {"callback not printable", with_header(valid_request(), cb, "7\x7F"),
       cb + " header value must be a string"},
      {"callback -1", with_header(valid_request(), cb, "-1"),
       cb + " header value must be a numeric string"},
      {"callback empty", with_header(valid_request(), cb, ""),
       cb + " header value must be a numeric string"},
      {"callback 2^32", with_header(valid_request(), cb, "4294967296"),
       cb + " header value must be a numeric string"},
      {"callback huge", with_header(valid_request(), cb, "99999999999999999999999"),
       cb + " header value must be a numeric string"},
      {"callback +", with_header(valid_request(), cb, "+"),
       cb + " header value must be a numeric string"},
      {"callback ++7", with_header(valid_request(), cb, "++7"),
       cb + " header value must be a numeric string"},
      {"callback spaced", with_header(valid_request(), cb, " 7"),
       cb + " header value must be a numeric string"},
      {"callback hex", with_header(valid_request(), cb, "0x7"),
       cb + " header value must be a numeric string"},
      {"no error", with_header(valid_request(), err, std::nullopt), "missing " + err + " header"},
      {"error -1", with_header(valid_request(), err, "-1"),
       err + " header value must be a numeric string"},
      {"bad content type", with_header(valid_request(), "Content-Type", "json"),
       "unknown content type"},
      {"text content", with_header(valid_request(), "Content-Type", "text/plain"),
       "content type text/plain is not implemented"},
      {"form content",
       with_header(valid_request(), "Content-Type", "application/x-www-form-urlencoded"),
       "content type application/x-www-form-urlencoded is not implemented"},
      {"json syntax", with_body(valid_request(), "{\"a\":"),
       "EOF while parsing"},  // only the ending is fixed; checked below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = read_endpoint_request(c.request, true);
    ASSERT_FALSE(outcome);
    const skiff::HttpResponse* response = &outcome.error();
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(header(*response, "Content-Type"), "text/plain");
    expect_cors(*response);
    if (c.name == "json syntax") {
      EXPECT_TRUE(text(response->body).ends_with(" at line 1 column 6")) << text(response->body);
    } else {
      EXPECT_EQ(text(response->body), c.text);
    }
  }
}

TEST(Endpoint, ChecksInTheFixedOrder) {
  // Everything is wrong: the earliest step decides.
  skiff::HttpRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/x";
  request.headers = {{"Content-Type", "bogus"}, {"Origin", "null"}};
  auto text_of = [](skiff::HttpRequest r, bool found) {
    auto outcome = read_endpoint_request(std::move(r), found);
    return text(outcome.error().body);
  };
  EXPECT_EQ(text_of(request, false), "failed to acquire webview reference");
  EXPECT_EQ(text_of(request, true), "unknown content type");
  request.headers[0].value = "text/plain";
  EXPECT_EQ(text_of(request, true), "missing " + std::string(kInvokeKeyHeader) + " header");
  request.headers.push_back({std::string(kInvokeKeyHeader), "k"});
  EXPECT_EQ(text_of(request, true), "Origin header is not a valid URL");
  request.headers[1].value = "https://erp.corvanta.com";
  EXPECT_EQ(text_of(request, true), "missing " + std::string(kCallbackHeader) + " header");
  request.headers.push_back({std::string(kCallbackHeader), "1"});
  EXPECT_EQ(text_of(request, true), "missing " + std::string(kErrorHeader) + " header");
  request.headers.push_back({std::string(kErrorHeader), "2"});
  EXPECT_EQ(text_of(request, true), "content type text/plain is not implemented");
}

TEST(Endpoint, AnswersOptionsAndRefusesOtherMethods) {
  for (std::string_view method : {"OPTIONS", "GET", "PUT", "DELETE", "post", ""}) {
    SCOPED_TRACE(method);
    skiff::HttpRequest request;
    request.method = std::string(method);
    auto outcome = read_endpoint_request(request, false);
    ASSERT_FALSE(outcome);
    const skiff::HttpResponse& response = outcome.error();
    expect_cors(response);
    if (method == "OPTIONS") {
      EXPECT_EQ(response.status, 200);
      EXPECT_TRUE(response.body.empty());
      EXPECT_EQ(header(response, "Access-Control-Allow-Headers"), "*");
    } else {
      EXPECT_EQ(response.status, 405);
      EXPECT_EQ(header(response, "Content-Type"), "text/plain");
      EXPECT_EQ(text(response.body), "only POST and OPTIONS are allowed");
    }
  }
}

TEST(Endpoint, TurnsAValidRequestIntoACallRequest) {
  auto call = read_endpoint_request(valid_request(), true);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "plugin:app|name");
  EXPECT_EQ(call->callback, 7u);
  EXPECT_EQ(call->error, 8u);
  EXPECT_EQ(call->invoke_key, kKey);
  EXPECT_EQ(call->origin_url.serialize(), "skiff://localhost");
  EXPECT_EQ(std::get<nlohmann::json>(call->body), nlohmann::json({{"a", 1}}));
  EXPECT_EQ(call->headers.size(), 5u);
}

TEST(Endpoint, ReadsCommandsIdsAndBodies) {
  struct Case {
    std::string_view name;
    skiff::HttpRequest request;
    std::string command;
    std::uint32_t callback;
    skiff::Payload body;
  };
  const std::string cb(kCallbackHeader);
  skiff::HttpRequest windows = valid_request();
  windows.url = "http://ipc.localhost/plugin%3Awindow%7Ctitle?x=1#y";
  skiff::HttpRequest bad_utf8 = valid_request();
  bad_utf8.url = "ipc://localhost/a%FFb%C3";
  skiff::HttpRequest no_path = valid_request();
  no_path.url = "ipc://localhost";
  const Case cases[] = {
      {"plus", with_header(valid_request(), cb, "+7"), "plugin:app|name", 7,
       nlohmann::json{{"a", 1}}},
      {"zeros", with_header(valid_request(), cb, "0007"), "plugin:app|name", 7,
       nlohmann::json{{"a", 1}}},
      {"max", with_header(valid_request(), cb, "4294967295"), "plugin:app|name", 4294967295u,
       nlohmann::json{{"a", 1}}},
      {"windows address", windows, "plugin:window|title", 7, nlohmann::json{{"a", 1}}},
      {"not utf-8", bad_utf8,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD",
       7, nlohmann::json{{"a", 1}}},
      {"no path", no_path, "", 7, nlohmann::json{{"a", 1}}},
      {"empty json", with_body(valid_request(), ""), "plugin:app|name", 7,
       nlohmann::json::object()},
      {"json with parameters",
       with_header(valid_request(), "Content-Type", "application/json; charset=utf-8"),
       "plugin:app|name", 7, nlohmann::json{{"a", 1}}},
      {"octet stream",
       with_body(with_header(valid_request(), "Content-Type", "application/octet-stream"), "{x"),
       "plugin:app|name", 7, skiff::Bytes{'{', 'x'}},
      {"no content type", with_body(with_header(valid_request(), "Content-Type", std::nullopt), ""),
       "plugin:app|name", 7, skiff::Bytes{}},
      {"content type not printable",
       with_body(with_header(valid_request(), "Content-Type", "text/\x01"), "ab"),
       "plugin:app|name", 7, skiff::Bytes{'a', 'b'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto call = read_endpoint_request(c.request, true);
    ASSERT_TRUE(call) << text(call.error().body);
    EXPECT_EQ(call->command, c.command);
    EXPECT_EQ(call->callback, c.callback);
    EXPECT_EQ(call->body, c.body);
  }
}

TEST(Endpoint, RepliesToCallsWithStatusHeaderAndBodyType) {
  auto ok = call_response(skiff::Reply::success(nlohmann::json{{"v", "é"}}));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(header(ok, kReplyStatusHeader), "ok");
  EXPECT_EQ(header(ok, "Content-Type"), "application/json");
  EXPECT_EQ(text(ok.body), "{\"v\":\"é\"}");
  expect_cors(ok);

  auto failed = call_response(skiff::Reply::failure("Command greet not found"));
  EXPECT_EQ(failed.status, 200);
  EXPECT_EQ(header(failed, kReplyStatusHeader), "error");
  EXPECT_EQ(header(failed, "Content-Type"), "application/json");
  EXPECT_EQ(text(failed.body), "\"Command greet not found\"");
  expect_cors(failed);

  auto bytes = call_response(skiff::Reply::success(skiff::Bytes{0, 255}));
  EXPECT_EQ(header(bytes, kReplyStatusHeader), "ok");
  EXPECT_EQ(header(bytes, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0, 255}));
  expect_cors(bytes);
}

}  // namespace
}  // namespace skiff::bridge
