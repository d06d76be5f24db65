#include "skiff/core/bridge/media_type.hpp"

namespace skiff::bridge {

namespace {

// HTTP token characters.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

void skip_spaces(std::string_view& text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
}

std::string_view take_token(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && is_token_char(text[end])) ++end;
  std::string_view token = text.substr(0, end);
  text.remove_prefix(end);
  return token;
}

// A quoted string with backslash escapes; false when it does not close.
bool skip_quoted_string(std::string_view& text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
  }
  return false;
}

char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::string> media_type_essence(std::string_view value) {
  std::string_view text = value;
  skip_spaces(text);
  const std::string_view type = take_token(text);
  if (type.empty() || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  const std::string_view subtype = take_token(text);
  if (subtype.empty()) return std::nullopt;

  skip_spaces(text);
  while (!text.empty()) {
    if (text.front() != ';') return std::nullopt;
    text.remove_prefix(1);
    skip_spaces(text);
    if (text.empty()) break;  // a trailing ";" is tolerated
    if (take_token(text).empty() || text.empty() || text.front() != '=') return std::nullopt;
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '"') {
      if (!skip_quoted_string(text)) return std::nullopt;
    } else if (take_token(text).empty()) {
      return std::nullopt;
    }
    skip_spaces(text);
  }

  std::string essence;
  essence.reserve(type.size() + 1 + subtype.size());
  for (char c : type) essence.push_back(to_lower(c));
  essence.push_back('/');
  for (char c : subtype) essence.push_back(to_lower(c));
  return essence;
}

}  // namespace skiff::bridge
