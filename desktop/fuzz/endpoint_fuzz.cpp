// The call endpoint: any request a page (or anything that reaches the custom scheme) can send.
// Every answer the endpoint gives carries the CORS headers; only a POST with the page bridge's
// headers becomes a call request, and that request goes through the admission check's
// invariants (admission_probe.hpp). Replies to calls carry the reply-status header.
#include <string>

#include "admission_probe.hpp"
#include "fuzz_input.hpp"
#include "invariant.hpp"
#include "skiff/core/bridge/endpoint_reply.hpp"
#include "skiff/core/bridge/endpoint_request.hpp"
#include "skiff/core/bridge/page_scripts.hpp"
#include "skiff/core/names.hpp"

namespace {

using corvanta::fuzz::require;
namespace names = skiff::names;

std::string percent_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

void check_cors(const skiff::HttpResponse& response, std::string_view what) {
  require(skiff::find_header(response.headers, "Access-Control-Allow-Origin") == "*",
          "every endpoint answer lets pages read it", what);
  auto exposed = skiff::find_header(response.headers, "Access-Control-Expose-Headers");
  require(exposed && exposed->find(names::kReplyStatusHeader) != std::string_view::npos,
          "every endpoint answer exposes the reply status", what);
}

skiff::HttpRequest any_request(FuzzedDataProvider& in, skiff::SchemeConvention convention) {
  using corvanta::fuzz::known_or_any;
  skiff::HttpRequest request;
  request.method = known_or_any(in, {"POST", "POST", "POST", "OPTIONS", "GET", "post"});
  const std::string base = skiff::bridge::endpoint_address(convention, in.ConsumeBool());
  request.url = base + (in.ConsumeBool() ? percent_encoded(corvanta::fuzz::any_command(in))
                                         : in.ConsumeRandomLengthString(200));
  const int count = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) {
    std::string name(corvanta::fuzz::pick(
        in, {"Content-Type", "content-type", std::string_view(names::kInvokeKeyHeader),
             std::string_view(names::kCallbackHeader), std::string_view(names::kErrorHeader),
             "Origin", "X-Other"}));
    std::string value;
    if (name == names::kInvokeKeyHeader)
      value = known_or_any(in, {corvanta::fuzz::kTestInvokeKey});
    else if (name == "Origin")
      value = corvanta::fuzz::any_origin(in);
    else if (name == names::kCallbackHeader || name == names::kErrorHeader)
      value = known_or_any(in, {"1", "+7", "4294967295", "4294967296", "-1", "", "07"});
    else
      value = known_or_any(in, {"application/json", "application/octet-stream", "text/plain",
                                "application/json; charset=utf-8", "application/json;;", ""});
    request.headers.push_back({std::move(name), std::move(value)});
  }
  request.body = in.ConsumeRemainingBytes<std::uint8_t>();
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto convention = corvanta::fuzz::any_convention(in);
  const auto caller = corvanta::fuzz::any_caller(in);
  const bool webview_found = in.ConsumeProbability<float>() < 0.95f;
  skiff::HttpRequest request = any_request(in, convention);
  const std::string method = request.method;
  const skiff::Headers headers = request.headers;

  auto outcome = skiff::bridge::read_endpoint_request(std::move(request), webview_found);
  if (!outcome) {
    const skiff::HttpResponse* response = &outcome.error();
    check_cors(*response, method);
    if (method == "OPTIONS") {
      require(response->status == 200 && response->body.empty(), "a preflight is answered empty");
    } else if (method != "POST") {
      require(response->status == 405, "only POST and OPTIONS are served", method);
    } else {
      require(response->status == 500 &&
                  skiff::find_header(response->headers, "Content-Type") == "text/plain",
              "a refused request is answered with 500 and a text");
    }
    return 0;
  }

  const skiff::CallRequest& call = *outcome;
  require(method == "POST" && webview_found, "only a POST from a live web view becomes a call");
  auto origin = skiff::find_header(headers, "Origin");
  const auto origin_url = origin ? skiff::Url::parse(*origin) : skiff::Failure{"no Origin"};
  require(origin_url && *origin_url == call.origin_url, "the call's origin is the Origin header",
          call.origin_url.serialize());
  require(skiff::find_header(headers, names::kInvokeKeyHeader) == call.invoke_key,
          "the call carries the presented key");

  auto reply = corvanta::fuzz::check_admission(call, convention, caller);
  if (reply) {
    auto response = skiff::bridge::call_response(*reply);
    check_cors(response, "call reply");
    require(
        response.status == 200 && skiff::find_header(response.headers, names::kReplyStatusHeader) ==
                                      (reply->ok ? "ok" : "error"),
        "a call reply says ok or error");
  }
  return 0;
}
