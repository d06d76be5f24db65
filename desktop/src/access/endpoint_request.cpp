#include "access/endpoint_request.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "access/endpoint_reply.hpp"
#include "access/json_text.hpp"
#include "access/media_type.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/text_decoding.hpp"

namespace corvanta::access {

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

struct Failure {
  std::string text;
};

// A header that must be present and printable; its value, or the refusal.
std::variant<std::string_view, Failure> required_header(const skiff::Headers& headers,
                                                        std::string_view name) {
  auto value = skiff::find_header(headers, name);
  if (!value) return Failure{"missing " + std::string(name) + " header"};
  if (!is_printable_ascii(*value))
    return Failure{std::string(name) + " header value must be a string"};
  return *value;
}

std::variant<std::uint32_t, Failure> id_header(const skiff::Headers& headers,
                                               std::string_view name) {
  auto value = required_header(headers, name);
  if (auto* failure = std::get_if<Failure>(&value)) return std::move(*failure);
  auto id = parse_u32(std::get<std::string_view>(value));
  if (!id) return Failure{std::string(name) + " header value must be a numeric string"};
  return *id;
}

std::variant<skiff::CallRequest, Failure> read_call(skiff::HttpRequest& request) {
  skiff::CallRequest call;
  call.command = skiff::utf8_lossy(skiff::percent_decode(request_path(request.url)));

  std::string media_type(kOctetStream);
  if (auto content_type = skiff::find_header(request.headers, "Content-Type");
      content_type && is_printable_ascii(*content_type)) {
    auto essence = media_type_essence(*content_type);
    if (!essence) return Failure{"unknown content type"};
    media_type = std::move(*essence);
  }

  auto key = required_header(request.headers, skiff::names::kInvokeKeyHeader);
  if (auto* failure = std::get_if<Failure>(&key)) return std::move(*failure);
  call.invoke_key = std::string(std::get<std::string_view>(key));

  auto origin = skiff::find_header(request.headers, "Origin");
  if (!origin) return Failure{"missing Origin header"};
  if (!is_printable_ascii(*origin)) return Failure{"Origin header value must be a string"};
  auto origin_url = skiff::Url::parse(*origin);
  if (!origin_url) return Failure{"Origin header is not a valid URL"};
  call.origin_url = std::move(*origin_url);

  auto callback = id_header(request.headers, skiff::names::kCallbackHeader);
  if (auto* failure = std::get_if<Failure>(&callback)) return std::move(*failure);
  call.callback = std::get<std::uint32_t>(callback);

  auto error = id_header(request.headers, skiff::names::kErrorHeader);
  if (auto* failure = std::get_if<Failure>(&error)) return std::move(*failure);
  call.error = std::get<std::uint32_t>(error);

  if (media_type == kOctetStream) {
    call.body = std::move(request.body);
  } else if (media_type == kJson) {
    if (request.body.empty()) {
      call.body = nlohmann::json::object();
    } else {
      auto json = read_json(std::string_view(reinterpret_cast<const char*>(request.body.data()),
                                             request.body.size()));
      if (auto* message = std::get_if<std::string>(&json)) return Failure{std::move(*message)};
      call.body = std::move(std::get<nlohmann::json>(json));
    }
  } else {
    return Failure{"content type " + media_type + " is not implemented"};
  }

  call.document =
      std::string(skiff::find_header(request.headers, skiff::names::kDocumentHeader).value_or(""));
  call.headers = std::move(request.headers);
  return call;
}

}  // namespace

EndpointOutcome read_endpoint_request(skiff::HttpRequest request, bool webview_found) {
  if (request.method == "OPTIONS") return preflight_response();
  if (request.method != "POST") return method_not_allowed_response();
  if (!webview_found) return request_failure_response(kNoWebviewText);
  auto call = read_call(request);
  if (auto* failure = std::get_if<Failure>(&call)) return request_failure_response(failure->text);
  return std::move(std::get<skiff::CallRequest>(call));
}

}  // namespace corvanta::access
