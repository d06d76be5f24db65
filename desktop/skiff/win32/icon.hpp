#pragma once
// Window icons from the shell's RGBA images.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "skiff/core/window.hpp"

namespace skiff::win32 {

// The pixels reordered to blue, green, red, alpha, as 32-bit Windows bitmaps hold them; nothing
// when a dimension is zero or the byte count is not four times width times height.
std::optional<std::vector<std::uint8_t>> bgra_pixels(const Icon& icon);

// A 32-bit icon with alpha made from the image; null when the image is malformed or the
// system refuses.
HICON make_system_icon(const Icon& icon);

}  // namespace skiff::win32
