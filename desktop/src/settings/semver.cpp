#include "settings/semver.hpp"

#include <limits>
#include <vector>

namespace corvanta {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

struct Parser {
  std::string_view text;
  std::size_t at = 0;
  std::string error;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  bool done() const { return at == text.size(); }
  char peek() const { return text[at]; }

  bool number(std::uint64_t& out, std::string_view part) {
    std::size_t start = at;
    if (done())
      return fail("unexpected end of input while parsing " + std::string(part) + " version number");
    if (!is_digit(peek()))
      return fail("unexpected character " + quoted(peek()) + " while parsing " + std::string(part) +
                  " version number");
    out = 0;
    while (!done() && is_digit(peek())) {
      auto digit = std::uint64_t(peek() - '0');
      if (out > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
        return fail("value of " + std::string(part) + " version number exceeds u64::MAX");
      out = out * 10 + digit;
      ++at;
    }
    if (at - start > 1 && text[start] == '0')
      return fail("invalid leading zero in " + std::string(part) + " version number");
    return true;
  }

  bool dot(std::string_view after) {
    if (done())
      return fail("unexpected end of input after " + std::string(after) +
                  " version number, expected '.'");
    if (peek() != '.')
      return fail("unexpected character " + quoted(peek()) + " after " + std::string(after) +
                  " version number, expected '.'");
    ++at;
    return true;
  }

  // Dot-separated identifiers; numeric ones in a pre-release may not have leading zeros.
  bool identifiers(std::string& out, bool pre_release) {
    std::string_view part = pre_release ? "pre-release identifier" : "build metadata";
    std::size_t start = at;
    for (;;) {
      std::size_t ident_start = at;
      bool all_digits = true;
      while (!done() && is_identifier_char(peek())) {
        all_digits = all_digits && is_digit(peek());
        ++at;
      }
      std::size_t length = at - ident_start;
      if (length == 0) {
        if (done()) return fail("empty identifier segment in " + std::string(part));
        return fail("unexpected character " + quoted(peek()) + " in " + std::string(part));
      }
      if (pre_release && all_digits && length > 1 && text[ident_start] == '0')
        return fail("invalid leading zero in pre-release identifier");
      if (done() || peek() != '.') break;
      ++at;
    }
    out = std::string(text.substr(start, at - start));
    return true;
  }

  static std::string quoted(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      static constexpr char hex[] = "0123456789abcdef";
      auto byte = static_cast<unsigned char>(c);
      return std::string("'\\x") + hex[byte >> 4] + hex[byte & 15] + "'";
    }
    return std::string("'") + c + "'";
  }
};

std::vector<std::string_view> split_identifiers(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool is_numeric(std::string_view identifier) {
  for (char c : identifier)
    if (!is_digit(c)) return false;
  return true;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  bool a_numeric = is_numeric(a);
  bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    // No leading zeros: the longer number is the larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() <=> b.pre_release.empty();
  auto a_parts = split_identifiers(a.pre_release);
  auto b_parts = split_identifiers(b.pre_release);
  for (std::size_t i = 0; i < a_parts.size() && i < b_parts.size(); ++i)
    if (auto order = compare_identifier(a_parts[i], b_parts[i]); order != 0) return order;
  return a_parts.size() <=> b_parts.size();
}

std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

skiff::Result<SemVer> parse_semver(std::string_view text) {
  Parser p{text};
  SemVer version;
  if (text.empty()) return skiff::Failure{"empty string, expected a semver version"};
  if (!p.number(version.major, "major") || !p.dot("major") || !p.number(version.minor, "minor") ||
      !p.dot("minor") || !p.number(version.patch, "patch"))
    return skiff::Failure{std::move(p.error)};
  if (!p.done() && p.peek() == '-') {
    ++p.at;
    if (!p.identifiers(version.pre_release, true)) return skiff::Failure{std::move(p.error)};
  }
  if (!p.done() && p.peek() == '+') {
    ++p.at;
    if (!p.identifiers(version.build, false)) return skiff::Failure{std::move(p.error)};
  }
  if (!p.done())
    return skiff::Failure{"unexpected character " + Parser::quoted(p.peek()) +
                          " after patch version number"};
  return version;
}

}  // namespace corvanta
