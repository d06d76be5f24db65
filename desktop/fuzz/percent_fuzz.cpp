// Percent-decoding and UTF-8 repair of request paths (the call endpoint's command name, the
// local origin's path): the repaired text is always valid UTF-8 and leaves valid UTF-8
// unchanged; decoding undoes encoding.
#include <string>

#include "invariant.hpp"
#include "skiff/core/text_decoding.hpp"

namespace {

using corvanta::fuzz::require;

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1, value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string percent_encode_all(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) out += {'%', kHex[c >> 4], kHex[c & 15]};
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = corvanta::fuzz::as_text(data, size);

  const std::string decoded = skiff::percent_decode(text);
  require(decoded.size() <= text.size(), "decoding never lengthens a text", text);
  require(skiff::percent_decode(percent_encode_all(text)) == text, "decoding undoes encoding",
          text);

  const std::string repaired = skiff::utf8_lossy(decoded);
  require(is_valid_utf8(repaired), "a repaired text is valid UTF-8", repaired);
  require(!is_valid_utf8(decoded) || repaired == decoded, "valid UTF-8 stays as it is", decoded);
  require(skiff::utf8_lossy(repaired) == repaired, "repairing twice changes nothing", repaired);
  return 0;
}
