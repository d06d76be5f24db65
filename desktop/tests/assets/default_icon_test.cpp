// The default window icon is the decoded icons/32x32.png: the reference pixels are decoded by
// ImageMagick at build time, independently of the build's own decoder.
#include "assets/default_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace corvanta::assets::testdata {
extern const std::string_view kReferenceIcon32Rgba;
}  // namespace corvanta::assets::testdata

namespace corvanta::assets {
namespace {

TEST(DefaultWindowIcon, IsTheDecoded32x32PngFullyOpaque) {
  skiff::Icon icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  std::string_view reference = testdata::kReferenceIcon32Rgba;
  ASSERT_EQ(reference.size(), 4096u);
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), reference.begin(),
                         [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
  for (std::size_t alpha = 3; alpha < icon.rgba.size(); alpha += 4)
    ASSERT_EQ(icon.rgba[alpha], 255) << "pixel " << alpha / 4;
}

TEST(DefaultWindowIcon, RefersToTheSameStaticPixelsEachTime) {
  EXPECT_EQ(default_window_icon().rgba.data(), default_window_icon().rgba.data());
}

}  // namespace
}  // namespace corvanta::assets
