#include "skiff/win32/icon.hpp"

namespace skiff::win32 {

std::optional<std::vector<std::uint8_t>> bgra_pixels(const Icon& icon) {
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t(icon.width) * icon.height * 4) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bgra(icon.rgba.begin(), icon.rgba.end());
  for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return bgra;
}

HICON make_system_icon(const Icon& icon) {
  auto bgra = bgra_pixels(icon);
  if (!bgra) return nullptr;
  int width = int(icon.width), height = int(icon.height);
  // The alpha channel decides transparency; the mask is required but unused for 32-bit colour.
  std::vector<std::uint8_t> mask(std::size_t((width + 15) / 16 * 2) * height, 0);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = CreateBitmap(width, height, 1, 32, bgra->data());
  info.hbmMask = CreateBitmap(width, height, 1, 1, mask.data());
  HICON result = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return result;
}

}  // namespace skiff::win32
