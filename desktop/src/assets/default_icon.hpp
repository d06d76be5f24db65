#pragma once
// The window icon the shell gives every window whose record names none: 32 by 32 RGBA pixels,
// fully opaque, the decoded icons/32x32.png.
#include "skiff/core/window.hpp"

namespace corvanta::assets {

skiff::Icon default_window_icon();

}  // namespace corvanta::assets
