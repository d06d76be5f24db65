#include "assets/default_icon.hpp"

#include "assets/default_icon_pixels.hpp"

namespace corvanta::assets {

skiff::Icon default_window_icon() {
  return {kDefaultIconPixels, kDefaultIconSide, kDefaultIconSide};
}

}  // namespace corvanta::assets
