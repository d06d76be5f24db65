#include "skiff/core/bridge/endpoint_request.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "skiff/core/bridge/endpoint_reply.hpp"
#include "skiff/core/bridge/json_text.hpp"
#include "skiff/core/bridge/media_type.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/text_decoding.hpp"

namespace skiff::bridge {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

// Header values must be printable ASCII: bytes 0x20 to 0x7E, and the tab.
bool is_printable_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The path of the request's URL without its leading "/", its query and its fragment.
std::string_view request_path(std::string_view url) {
  if (auto authority = url.find("://"); authority != std::string_view::npos) {
    url.remove_prefix(authority + 3);
    const auto slash = url.find('/');
    url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
  }
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.empty() && url.front() == '/') url.remove_prefix(1);
  return url;
}

// A header that must be present and printable; its value, or the refusal.
Result<std::string_view> required_header(const Headers& headers, std::string_view name) {
  auto value = find_header(headers, name);
  if (!value) return Failure{"missing " + std::string(name) + " header"};
  if (!is_printable_ascii(*value))
    return Failure{std::string(name) + " header value must be a string"};
  return *value;
}

Result<std::uint32_t> id_header(const Headers& headers, std::string_view name) {
  auto value = required_header(headers, name);
  if (!value) return Failure{value.error()};
  auto id = parse_u32(*value);
  if (!id) return Failure{std::string(name) + " header value must be a numeric string"};
  return *id;
}

Result<CallRequest> read_call(HttpRequest& request) {
  CallRequest call;
  call.command = utf8_lossy(percent_decode(request_path(request.url)));

  std::string media_type(kOctetStream);
  if (auto content_type = find_header(request.headers, "Content-Type");
      content_type && is_printable_ascii(*content_type)) {
    auto essence = media_type_essence(*content_type);
    if (!essence) return Failure{"unknown content type"};
    media_type = std::move(*essence);
  }

  auto key = required_header(request.headers, names::kInvokeKeyHeader);
  if (!key) return Failure{key.error()};
  call.invoke_key = std::string(*key);

  auto origin = find_header(request.headers, "Origin");
  if (!origin) return Failure{"missing Origin header"};
  if (!is_printable_ascii(*origin)) return Failure{"Origin header value must be a string"};
  auto origin_url = Url::parse(*origin);
  if (!origin_url) return Failure{"Origin header is not a valid URL"};
  call.origin_url = std::move(*origin_url);

  auto callback = id_header(request.headers, names::kCallbackHeader);
  if (!callback) return Failure{callback.error()};
  call.callback = *callback;

  auto error = id_header(request.headers, names::kErrorHeader);
  if (!error) return Failure{error.error()};
  call.error = *error;

  if (media_type == kOctetStream) {
    call.body = std::move(request.body);
  } else if (media_type == kJson) {
    if (request.body.empty()) {
      call.body = nlohmann::json::object();
    } else {
      auto json = read_json(std::string_view(reinterpret_cast<const char*>(request.body.data()),
                                             request.body.size()));
      if (!json) return Failure{std::move(json).error()};
      call.body = std::move(*json);
    }
  } else {
    return Failure{"content type " + media_type + " is not implemented"};
  }

  call.document = std::string(find_header(request.headers, names::kDocumentHeader).value_or(""));
  call.document_leaving = find_header(request.headers, names::kDocumentLeavingHeader).has_value();
  call.headers = std::move(request.headers);
  return call;
}

}  // namespace

Result<CallRequest, HttpResponse> read_endpoint_request(HttpRequest request, bool webview_found) {
  if (request.method == "OPTIONS") return Failure{preflight_response()};
  if (request.method != "POST") return Failure{method_not_allowed_response()};
  if (!webview_found) return Failure{request_failure_response(kNoWebviewText)};
  auto call = read_call(request);
  if (!call) return Failure{request_failure_response(call.error())};
  return std::move(call).value();
}

}  // namespace skiff::bridge
