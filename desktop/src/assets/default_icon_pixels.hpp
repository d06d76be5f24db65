#pragma once
// The default window icon's pixels, generated at build time from icons/32x32.png (a file of
// another size fails to compile against these declarations).
#include <cstdint>

namespace corvanta::assets {

inline constexpr std::uint32_t kDefaultIconSide = 32;
extern const std::uint8_t kDefaultIconPixels[kDefaultIconSide * kDefaultIconSide * 4];

}  // namespace corvanta::assets
