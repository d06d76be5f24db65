#include "skiff/core/bridge/channel_message.hpp"

#include "skiff/core/bridge/json_text.hpp"
#include "skiff/core/bridge/media_type.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace skiff::bridge {

namespace {

using nlohmann::json;

Failure<std::string> missing(std::string_view field) {
  return Failure{"invalid message: missing field `" + std::string(field) + "`"};
}

Failure<std::string> wrong_type(std::string_view field, std::string_view expected) {
  return Failure{"invalid message: `" + std::string(field) + "` must be " + std::string(expected)};
}

Result<std::uint32_t> read_id(const json& message, std::string_view field) {
  auto it = message.find(field);
  if (it == message.end()) return missing(field);
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= UINT32_MAX)
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
  return wrong_type(field, "an unsigned 32-bit number");
}

Result<std::string> read_text(const json& message, std::string_view field) {
  auto it = message.find(field);
  if (it == message.end()) return missing(field);
  if (!it->is_string()) return wrong_type(field, "a string");
  return it->get<std::string>();
}

Result<Headers> read_headers(const json& options) {
  Headers headers;
  auto it = options.find("headers");
  if (it == options.end() || it->is_null()) return headers;
  if (!it->is_object()) return wrong_type("options.headers", "an object of strings");
  for (const auto& [name, value] : it->items()) {
    if (!value.is_string()) return wrong_type("options.headers", "an object of strings");
    headers.push_back({name, value.get<std::string>()});
  }
  return headers;
}

Result<Headers> read_options(const json& message) {
  auto it = message.find("options");
  if (it == message.end() || it->is_null()) return Headers{};
  if (!it->is_object()) return wrong_type("options", "an object");
  if (auto blocked = it->find("customProtocolIpcBlocked");
      blocked != it->end() && !blocked->is_boolean() && !blocked->is_null())
    return wrong_type("options.customProtocolIpcBlocked", "a boolean");
  return read_headers(*it);
}

bool marked_as_bytes(const Headers& headers) {
  auto content_type = find_header(headers, "Content-Type");
  return content_type && media_type_essence(*content_type) == "application/octet-stream";
}

Result<Payload> read_payload(json payload, bool as_bytes) {
  if (!as_bytes) return Payload(std::move(payload));
  if (!payload.is_array()) return wrong_type("payload", "an array of bytes");
  Bytes bytes;
  bytes.reserve(payload.size());
  for (const auto& value : payload) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255)
      return wrong_type("payload", "an array of bytes");
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
  }
  return Payload(std::move(bytes));
}

Result<CallRequest> read_message(json message, const Url& url) {
  if (!message.is_object()) return Failure{"invalid message: expected an object"};
  CallRequest call;
  call.origin_url = url;

  auto cmd = read_text(message, "cmd");
  if (!cmd) return Failure{std::move(cmd).error()};
  call.command = std::move(*cmd);

  auto callback = read_id(message, "callback");
  if (!callback) return Failure{std::move(callback).error()};
  call.callback = *callback;

  auto error = read_id(message, "error");
  if (!error) return Failure{std::move(error).error()};
  call.error = *error;

  auto headers = read_options(message);
  if (!headers) return Failure{std::move(headers).error()};
  call.headers = std::move(*headers);
  call.document = std::string(find_header(call.headers, names::kDocumentHeader).value_or(""));
  call.document_leaving = find_header(call.headers, names::kDocumentLeavingHeader).has_value();

  auto key = read_text(message, names::kChannelInvokeKey);
  if (!key) return Failure{std::move(key).error()};
  call.invoke_key = std::move(*key);

  auto payload_field = message.find("payload");
  json payload = payload_field == message.end() ? json::object() : std::move(*payload_field);
  auto body = read_payload(std::move(payload), marked_as_bytes(call.headers));
  if (!body) return Failure{std::move(body).error()};
  call.body = std::move(*body);
  return call;
}

std::string bytes_literal(const Bytes& bytes) {
  std::string text = "new Uint8Array([";
  text.reserve(text.size() + bytes.size() * 4 + 9);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) text.push_back(',');
    text += std::to_string(bytes[i]);
  }
  text += "]).buffer";
  return text;
}

}  // namespace

Result<CallRequest> decode_channel_message(std::string_view message, const Url& document_url) {
  auto parsed = read_json(message);
  if (!parsed) return Failure{std::move(parsed).error()};
  return read_message(std::move(*parsed), document_url);
}

std::string console_error_script(std::string_view message) {
  return "console.error(" + write_page_json(json(std::string(message))) + ")";
}

std::string channel_reply_script(const Reply& reply, std::string_view document,
                                 std::uint32_t callback, std::uint32_t error) {
  const auto* bytes = std::get_if<Bytes>(&reply.value);
  const std::string value =
      bytes ? bytes_literal(*bytes) : write_page_json(std::get<json>(reply.value));
  return run_callback_script(document, reply.ok ? callback : error, value);
}

}  // namespace skiff::bridge
