#include "settings/bundle_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "build_config.hpp"

// The marker as it stands in the executable (27 bytes and a terminating NUL); packaging
// rewrites its last three bytes.
extern "C" __attribute__((used)) volatile const char corvanta_bundle_marker[28] =
    CORVANTA_BUNDLE_MARKER;

namespace corvanta {

std::optional<std::string> bundle_type_of(std::span<const char> marker) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFormats = {{
      {"DEB", "deb"}, {"RPM", "rpm"}, {"APP", "appimage"}, {"MSI", "msi"}, {"NSS", "nsis"}}};
  for (const auto& [code, format] : kFormats) {
    std::string expected = std::string(kBundleMarkerPrefix) + std::string(code);
    if (marker.size() == expected.size() && std::equal(marker.begin(), marker.end(), expected.begin()))
      return std::string(format);
  }
  return std::nullopt;
}

std::optional<std::string> current_bundle_type() {
  // Read through volatile so that the compiler cannot fold the marker's compiled-in value.
  std::array<char, 27> copy;
  for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = corvanta_bundle_marker[i];
  return bundle_type_of(copy);
}

}  // namespace corvanta
