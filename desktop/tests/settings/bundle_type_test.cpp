#include "settings/bundle_type.hpp"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(BundleType, NamesTheFormatOfTheMarkersCode) {
  struct Case {
    std::string_view code;
    std::optional<std::string> format;
  };
  const Case cases[] = {{"DEB", "deb"},   {"RPM", "rpm"},      {"APP", "appimage"},
                        {"MSI", "msi"},   {"NSS", "nsis"},     {"nss", std::nullopt},
                        {"ZZZ", std::nullopt}, {"NS\0", std::nullopt}};
  for (const auto& c : cases) {
    std::string marker = std::string(kBundleMarkerPrefix) + std::string(c.code.data(), 3);
    EXPECT_EQ(bundle_type_of(marker), c.format) << c.code;
  }
  std::string other_prefix = "__CORVANTA_BUNDLE_TYPX__MSI";
  EXPECT_EQ(bundle_type_of(other_prefix), std::nullopt);
}

}  // namespace
}  // namespace corvanta
