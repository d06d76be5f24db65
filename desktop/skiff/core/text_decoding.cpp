#include "skiff/core/text_decoding.hpp"

namespace skiff {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  int length;                  // bytes of the whole sequence; 0 when the byte cannot lead
  unsigned char second_first;  // the range the second byte must fall in
  unsigned char second_last;
};

// The well-formed sequences of the Unicode standard: the lead byte fixes the length and the
// second byte's range (which excludes overlong forms, surrogates and values past U+10FFFF).
LeadByte lead_byte(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b >= 0xE1 && b <= 0xEC) return {3, 0x80, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xEE && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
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
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const LeadByte lead = lead_byte(b);
    std::size_t valid = lead.length == 0 ? 0 : 1;  // bytes of a well-formed prefix so far
    for (int k = 1; k < lead.length && i + valid < bytes.size(); ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + valid]);
      const bool in_range = k == 1 ? next >= lead.second_first && next <= lead.second_last
                                   : next >= 0x80 && next <= 0xBF;
      if (!in_range) break;
      ++valid;
    }
    if (lead.length != 0 && valid == static_cast<std::size_t>(lead.length)) {
      out.append(bytes.substr(i, valid));
      i += valid;
    } else {
      out.append(kReplacement);
      i += valid == 0 ? 1 : valid;
    }
  }
  return out;
}

}  // namespace skiff
