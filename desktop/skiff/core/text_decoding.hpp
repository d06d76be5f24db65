#pragma once
// Turning request paths into text: percent-decoding, then UTF-8 with every ill-formed
// sequence replaced by U+FFFD.
#include <string>
#include <string_view>

namespace skiff {

// "%XX" becomes the byte XX; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Valid UTF-8 stays; each maximal ill-formed subpart becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace skiff
