#pragma once
#include "skiff/core/window.hpp"

namespace corvanta::assets {

skiff::Icon default_window_icon();

}  // namespace corvanta::assets
