#include "skiff/core/bridge/json_text.hpp"

#include <optional>

namespace skiff::bridge {

namespace {

// " at line L column C" for the 1-based byte position `byte` of the text.
std::string position_text(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(byte - line_start);
}

// The 1-based position of the first bracket that opens a level past the limit, if any.
std::optional<std::size_t> too_deep_at(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonNestingLimit) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

// The reader's own reason, without its "[json.exception...] parse error at ...: " lead.
std::string reason_of(const nlohmann::json::parse_error& error) {
  std::string_view text = error.what();
  if (auto colon = text.find(": "); colon != std::string_view::npos) text.remove_prefix(colon + 2);
  return std::string(text);
}

}  // namespace

Result<nlohmann::json> read_json(std::string_view text) {
  if (auto at = too_deep_at(text))
    return Failure{"recursion limit exceeded" + position_text(text, *at)};
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return Failure{reason_of(error) + position_text(text, error.byte)};
  } catch (const nlohmann::json::out_of_range& error) {
    // A number beyond every numeric type ("1e999"): the reader names no position, so the
    // message points at the end of the text. Left uncaught it would end the window thread.
    std::string_view reason = error.what();
    if (auto end = reason.find("] "); end != std::string_view::npos) reason.remove_prefix(end + 2);
    return Failure{std::string(reason) + position_text(text, text.size())};
  }
}

}  // namespace skiff::bridge
