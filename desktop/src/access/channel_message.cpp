#include "access/channel_message.hpp"

#include <optional>

#include "access/json_text.hpp"
#include "access/media_type.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace corvanta::access {

namespace {

using nlohmann::json;

struct Invalid {
  std::string text;
};

Invalid missing(std::string_view field) {
  return Invalid{"invalid message: missing field `" + std::string(field) + "`"};
}

Invalid wrong_type(std::string_view field, std::string_view expected) {
  return Invalid{"invalid message: `" + std::string(field) + "` must be " + std::string(expected)};
}

std::variant<std::uint32_t, Invalid> read_id(const json& message, std::string_view field) {
  auto it = message.find(field);
  if (it == message.end()) return missing(field);
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= UINT32_MAX)
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
  return wrong_type(field, "an unsigned 32-bit number");
}

std::variant<std::string, Invalid> read_text(const json& message, std::string_view field) {
  auto it = message.find(field);
  if (it == message.end()) return missing(field);
  if (!it->is_string()) return wrong_type(field, "a string");
  return it->get<std::string>();
}

std::optional<Invalid> read_headers(const json& options, skiff::Headers& headers) {
  auto it = options.find("headers");
  if (it == options.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) return wrong_type("options.headers", "an object of strings");
  for (const auto& [name, value] : it->items()) {
    if (!value.is_string()) return wrong_type("options.headers", "an object of strings");
    headers.push_back({name, value.get<std::string>()});
  }
  return std::nullopt;
}

std::optional<Invalid> read_options(const json& message, skiff::Headers& headers) {
  auto it = message.find("options");
  if (it == message.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) return wrong_type("options", "an object");
  if (auto blocked = it->find("customProtocolIpcBlocked");
      blocked != it->end() && !blocked->is_boolean() && !blocked->is_null())
    return wrong_type("options.customProtocolIpcBlocked", "a boolean");
  return read_headers(*it, headers);
}

bool marked_as_bytes(const skiff::Headers& headers) {
  auto content_type = skiff::find_header(headers, "Content-Type");
  return content_type && media_type_essence(*content_type) == "application/octet-stream";
}

std::variant<skiff::Payload, Invalid> read_payload(json payload, bool as_bytes) {
  if (!as_bytes) return skiff::Payload(std::move(payload));
  if (!payload.is_array()) return wrong_type("payload", "an array of bytes");
  skiff::Bytes bytes;
  bytes.reserve(payload.size());
  for (const auto& value : payload) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255)
      return wrong_type("payload", "an array of bytes");
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
  }
  return skiff::Payload(std::move(bytes));
}

std::variant<skiff::CallRequest, Invalid> read_message(json message, const skiff::Url& url) {
  if (!message.is_object()) return Invalid{"invalid message: expected an object"};
  skiff::CallRequest call;
  call.origin_url = url;

  auto cmd = read_text(message, "cmd");
  if (auto* invalid = std::get_if<Invalid>(&cmd)) return std::move(*invalid);
  call.command = std::move(std::get<std::string>(cmd));

  auto callback = read_id(message, "callback");
  if (auto* invalid = std::get_if<Invalid>(&callback)) return std::move(*invalid);
  call.callback = std::get<std::uint32_t>(callback);

  auto error = read_id(message, "error");
  if (auto* invalid = std::get_if<Invalid>(&error)) return std::move(*invalid);
  call.error = std::get<std::uint32_t>(error);

  if (auto invalid = read_options(message, call.headers)) return std::move(*invalid);
  call.document =
      std::string(skiff::find_header(call.headers, skiff::names::kDocumentHeader).value_or(""));

  auto key = read_text(message, skiff::names::kChannelInvokeKey);
  if (auto* invalid = std::get_if<Invalid>(&key)) return std::move(*invalid);
  call.invoke_key = std::move(std::get<std::string>(key));

  auto payload_field = message.find("payload");
  json payload = payload_field == message.end() ? json::object() : std::move(*payload_field);
  auto payload_value = read_payload(std::move(payload), marked_as_bytes(call.headers));
  if (auto* invalid = std::get_if<Invalid>(&payload_value)) return std::move(*invalid);
  call.body = std::move(std::get<skiff::Payload>(payload_value));
  return call;
}

std::string bytes_literal(const skiff::Bytes& bytes) {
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

std::variant<skiff::CallRequest, std::string> decode_channel_message(
    std::string_view message, const skiff::Url& document_url) {
  auto parsed = read_json(message);
  if (auto* error = std::get_if<std::string>(&parsed)) return std::move(*error);
  auto call = read_message(std::move(std::get<json>(parsed)), document_url);
  if (auto* invalid = std::get_if<Invalid>(&call)) return std::move(invalid->text);
  return std::move(std::get<skiff::CallRequest>(call));
}

std::string console_error_script(std::string_view message) {
  return "console.error(" + skiff::write_page_json(json(std::string(message))) + ")";
}

std::string channel_reply_script(const skiff::Reply& reply, std::string_view document,
                                 std::uint32_t callback, std::uint32_t error) {
  const auto* bytes = std::get_if<skiff::Bytes>(&reply.value);
  const std::string value =
      bytes ? bytes_literal(*bytes) : skiff::write_page_json(std::get<json>(reply.value));
  return skiff::run_callback_script(document, reply.ok ? callback : error, value);
}

}  // namespace corvanta::access
