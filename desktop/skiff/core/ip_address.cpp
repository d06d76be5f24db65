#include "skiff/core/ip_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace skiff {

namespace {

constexpr std::uint64_t kTooLarge = std::uint64_t(1) << 32;

int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// One part of an IPv4 host: decimal, octal after a leading "0", hex after "0x". Values past
// 2^32 are all too large for any part, so the value stops growing there.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    value = std::min(value * std::uint64_t(radix) + std::uint64_t(digit), kTooLarge);
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char hex_digit(unsigned value) {
  return "0123456789abcdef"[value & 0xf];
}

using Pieces = std::array<std::uint16_t, 8>;

// The IPv4 tail of an IPv6 address: exactly four decimal parts, no leading zeros.
bool parse_embedded_ipv4(std::string_view text, Pieces& pieces, std::size_t& index) {
  if (index > 6) return false;
  std::size_t at = 0;
  for (int seen = 0; seen < 4; ++seen) {
    if (seen > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    if (at >= text.size() || !is_digit(text[at])) return false;
    int part = -1;
    for (; at < text.size() && is_digit(text[at]); ++at) {
      if (part == 0) return false;
      part = (part < 0 ? 0 : part * 10) + (text[at] - '0');
      if (part > 255) return false;
    }
    pieces[index] = std::uint16_t(pieces[index] * 0x100 + part);
    if (seen == 1 || seen == 3) ++index;
  }
  return at == text.size();
}

std::string serialize_ipv6(const Pieces& pieces) {
  // The first longest run of two or more zero pieces is written as "::".
  std::size_t compress = pieces.size(), longest = 1;
  for (std::size_t start = 0; start < pieces.size();) {
    std::size_t end = start;
    while (end < pieces.size() && pieces[end] == 0) ++end;
    if (end - start > longest) {
      compress = start;
      longest = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string text = "[";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == compress) {
      text += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    std::string piece;
    for (unsigned value = pieces[i]; value != 0 || piece.empty(); value >>= 4)
      piece.insert(piece.begin(), hex_digit(value));
    text += piece;
    if (i != pieces.size() - 1) text += ':';
  }
  return text + "]";
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view text) {
  auto parts = split_on_dots(text);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Failure{"invalid IPv4 address"};
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return Failure{"invalid IPv4 address"};
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Failure{"invalid IPv4 address"};
  }
  const std::size_t last_bits = 8 * (5 - numbers.size());
  if (numbers.back() >= (std::uint64_t(1) << last_bits)) return Failure{"invalid IPv4 address"};
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string dotted;
  for (int shift = 24; shift >= 0; shift -= 8) {
    dotted += std::to_string((address >> shift) & 0xff);
    if (shift != 0) dotted += '.';
  }
  return dotted;
}

Result<std::string> parse_ipv6(std::string_view text) {
  const Failure invalid{"invalid IPv6 address"};
  Pieces pieces{};
  std::size_t index = 0, at = 0;
  std::optional<std::size_t> compress;
  auto next = [&] { return at < text.size() ? text[at] : '\0'; };
  if (next() == ':') {
    if (at + 1 >= text.size() || text[at + 1] != ':') return invalid;
    at += 2;
    compress = ++index;
  }
  while (at < text.size()) {
    if (index == 8) return invalid;
    if (next() == ':') {
      if (compress) return invalid;
      ++at;
      compress = ++index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && digit_value(next(), 16) >= 0) {
      value = value * 16 + unsigned(digit_value(next(), 16));
      ++at;
      ++length;
    }
    if (next() == '.') {
      if (length == 0) return invalid;
      if (!parse_embedded_ipv4(text.substr(at - length), pieces, index)) return invalid;
      at = text.size();
      break;
    }
    if (next() == ':') {
      ++at;
      if (at == text.size()) return invalid;
    } else if (at != text.size()) {
      return invalid;
    }
    pieces[index++] = std::uint16_t(value);
  }
  if (compress) {
    std::size_t swaps = index - *compress;
    for (std::size_t to = 7; to != 0 && swaps > 0; --to, --swaps)
      std::swap(pieces[to], pieces[*compress + swaps - 1]);
  } else if (index != 8) {
    return invalid;
  }
  return serialize_ipv6(pieces);
}

}  // namespace skiff
