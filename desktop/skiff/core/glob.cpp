#include "skiff/core/glob.hpp"

namespace skiff {

namespace {

// Decodes UTF-8 into code points; a byte that does not start a valid sequence stands for itself.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 0;
    char32_t c = length == 1   ? byte
                 : length == 2 ? byte & 0x1F
                 : length == 3 ? byte & 0x0F
                               : byte & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(byte);
      ++i;
    } else {
      out.push_back(c);
      i += length;
    }
  }
  return out;
}

char32_t fold(char32_t c) {
  return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  std::u32string chars = decode_utf8(pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '*') {
      // Consecutive stars match the same as one.
      if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::any_run)
        glob.tokens_.push_back({Token::any_run});
    } else if (c == '?') {
      glob.tokens_.push_back({Token::any_one});
    } else if (c == '[') {
      Token token{Token::char_class};
      std::size_t j = i + 1;
      if (j < chars.size() && (chars[j] == '!' || chars[j] == '^')) {
        token.negated = true;
        ++j;
      }
      std::size_t first = j;
      // A "]" right after the opening (and negation) is a member, not the end.
      while (j < chars.size() && (chars[j] != ']' || j == first)) {
        if (j + 2 < chars.size() && chars[j + 1] == '-' && chars[j + 2] != ']') {
          if (chars[j + 2] < chars[j]) {
            return Failure{"invalid range in character class at position " + std::to_string(i)};
          }
          token.ranges.push_back({chars[j], chars[j + 2]});
          j += 3;
        } else {
          token.ranges.push_back({chars[j], chars[j]});
          ++j;
        }
      }
      if (j >= chars.size()) {
        return Failure{"unclosed character class at position " + std::to_string(i)};
      }
      glob.tokens_.push_back(std::move(token));
      i = j;
    } else {
      glob.tokens_.push_back({Token::literal, c});
    }
  }
  return glob;
}

bool Glob::token_matches(const Token& token, char32_t c, const GlobOptions& options) const {
  switch (token.kind) {
    case Token::literal:
      return options.case_sensitive ? token.ch == c : fold(token.ch) == fold(c);
    case Token::any_one:
    case Token::any_run:
      return !(options.require_literal_separator && c == '/');
    case Token::char_class: {
      if (options.require_literal_separator && c == '/') return false;
      bool member = false;
      for (const auto& range : token.ranges) {
        if ((c >= range.first && c <= range.last) ||
            (!options.case_sensitive && fold(c) >= fold(range.first) &&
             fold(c) <= fold(range.last))) {
          member = true;
          break;
        }
      }
      return member != token.negated;
    }
  }
  return false;
}

bool Glob::matches(std::string_view text, const GlobOptions& options) const {
  std::size_t steps = 0;
  return matches(text, options, steps);
}

bool Glob::matches(std::string_view text, const GlobOptions& options, std::size_t& steps) const {
  const std::u32string chars = decode_utf8(text);
  // A dot that only a literal may match.
  auto protected_dot = [&](std::size_t at) {
    if (!options.require_literal_leading_dot || chars[at] != '.') return false;
    return at == 0 || (options.require_literal_separator && chars[at - 1] == '/');
  };
  auto single_matches = [&](const Token& token, std::size_t at) {
    if (token.kind != Token::literal && protected_dot(at)) return false;
    return token_matches(token, chars[at], options);
  };

  // Greedy matching with one resume point: the most recent "*". Every token between two stars
  // matches exactly one character, so resuming only the latest star is complete, and the work
  // is bounded by text length times pattern length.
  std::size_t t = 0, p = 0;
  std::optional<std::size_t> star_token, star_text;
  while (t < chars.size()) {
    ++steps;
    if (p < tokens_.size() && tokens_[p].kind == Token::any_run) {
      star_token = p++;
      star_text = t;
    } else if (p < tokens_.size() && single_matches(tokens_[p], t)) {
      ++p;
      ++t;
    } else if (star_token && single_matches(tokens_[*star_token], *star_text)) {
      // Let the star take one more character and retry the rest.
      p = *star_token + 1;
      t = ++*star_text;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::any_run) ++p;
  return p == tokens_.size();
}

}  // namespace skiff
