#include "assets/text_decoding.hpp"

#include <cstdint>

namespace corvanta::assets {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed sequence a lead byte starts, and the range its second byte must lie
// in (which rules out overlong forms, surrogates and code points above U+10FFFF); 0 if the byte
// cannot start a sequence.
struct LeadByte {
  int length;
  std::uint8_t second_min;
  std::uint8_t second_max;
};

LeadByte classify(std::uint8_t byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    LeadByte lead = classify(static_cast<std::uint8_t>(bytes[i]));
    if (lead.length == 0) {
      out += kReplacementCharacter;
      ++i;
      continue;
    }
    // Take continuation bytes while they fit; a sequence cut short is one invalid sequence.
    std::size_t end = i + 1;
    while (end < i + std::size_t(lead.length) && end < bytes.size()) {
      auto byte = static_cast<std::uint8_t>(bytes[end]);
      std::uint8_t min = end == i + 1 ? lead.second_min : 0x80;
      std::uint8_t max = end == i + 1 ? lead.second_max : 0xBF;
      if (byte < min || byte > max) break;
      ++end;
    }
    if (end - i == std::size_t(lead.length)) {
      out.append(bytes.substr(i, end - i));
    } else {
      out += kReplacementCharacter;
    }
    i = end;
  }
  return out;
}

}  // namespace corvanta::assets
