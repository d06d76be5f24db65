#pragma once
// Decoding of request paths and page text.
#include <string>
#include <string_view>

namespace corvanta::assets {

// Each "%" followed by two hexadecimal digits becomes that byte; anything else stays as it is.
std::string percent_decode(std::string_view text);

// The bytes read as UTF-8 and written back as UTF-8: each maximal invalid sequence becomes
// U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(std::string_view bytes);

}  // namespace corvanta::assets
