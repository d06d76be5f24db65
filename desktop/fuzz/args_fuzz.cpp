// Argument decoding of commands, as the opener's commands use it ("url" and "path" texts, an
// optional "with" text, a "paths" list), on any body a page can send: JSON text or raw bytes.
// A decoded value is exactly the body's value; a refusal carries the decoding text with the right
// reason.
// Input: one byte (bit 0: the body is raw bytes, not JSON), then the body.
#include <string>
#include <vector>

#include "invariant.hpp"
#include "skiff/core/args.hpp"

namespace {

using corvanta::fuzz::require;
using nlohmann::json;

constexpr std::string_view kCommand = "open_url";

std::string prefix_of(std::string_view argument) {
  return skiff::invalid_args_text(argument, kCommand, "");
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The body's value for the argument, when the body is a JSON object holding it.
const json* body_value(const skiff::Invocation& invocation, const std::string& name) {
  const auto* body = std::get_if<json>(&invocation.request.body);
  if (!body || !body->is_object() || !body->contains(name)) return nullptr;
  return &body->at(name);
}

void check_refusal(const skiff::Invocation& invocation, const std::string& name,
                   const std::string& text, bool optional) {
  require(starts_with(text, prefix_of(name)), "a refusal names the argument and command", text);
  const std::string command(kCommand);
  if (std::holds_alternative<skiff::Bytes>(invocation.request.body)) {
    require(text == skiff::invalid_args_text(name, kCommand,
                                             "command " + command + " expected a value for key " +
                                                 name + " but the IPC call used a bytes payload"),
            "a bytes body is refused with the bytes text", text);
  } else if (!body_value(invocation, name)) {
    require(!optional, "an absent optional argument is no error", text);
    require(text == skiff::invalid_args_text(
                        name, kCommand, "command " + command + " missing required key " + name),
            "an absent argument is refused with the missing-key text", text);
  }
}

template <class T>
void check_required(const skiff::Invocation& invocation, const std::string& name) {
  auto decoded = skiff::decode_arg<T>(invocation, name);
  if (decoded) {
    const json* source = body_value(invocation, name);
    require(source != nullptr, "a value comes from the body", name);
    require(json(*decoded) == *source, "a decoded value is the body's value", source->dump());
  } else {
    check_refusal(invocation, name, decoded.error(), false);
  }
}

template <class T>
void check_optional(const skiff::Invocation& invocation, const std::string& name) {
  auto decoded = skiff::decode_optional_arg<T>(invocation, name);
  if (decoded) {
    const json* source = body_value(invocation, name);
    if (*decoded) {
      require(source && json(**decoded) == *source, "a decoded value is the body's value", name);
    } else {
      require(!source || source->is_null(), "only an absent or null argument decodes to nothing",
              name);
    }
  } else {
    check_refusal(invocation, name, decoded.error(), true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  skiff::Invocation invocation;
  invocation.command = std::string(kCommand);
  if (data[0] & 1) {
    invocation.request.body = skiff::Bytes(data + 1, data + size);
  } else {
    json body = json::parse(data + 1, data + size, nullptr, false);
    if (body.is_discarded()) return -1;
    invocation.request.body = std::move(body);
  }
  check_required<std::string>(invocation, "url");
  check_required<std::string>(invocation, "path");
  check_optional<std::string>(invocation, "with");
  check_required<std::vector<std::string>>(invocation, "paths");
  check_required<bool>(invocation, "recursive");
  return 0;
}
