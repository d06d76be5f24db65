#pragma once
// The package-format marker: 27 bytes in the program's data, a fixed 24-byte prefix and three
// bytes that the packaging step overwrites with the code of its format.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvanta {

inline constexpr std::string_view kBundleMarkerPrefix = "__CORVANTA_BUNDLE_TYPE__";
static_assert(kBundleMarkerPrefix.size() == 24);

// The format named by a marker's last three bytes: "deb", "rpm", "appimage", "msi", "nsis";
// nothing when the marker matches none of the five codes.
std::optional<std::string> bundle_type_of(std::span<const char> marker);

// The answer for this executable's own marker.
std::optional<std::string> current_bundle_type();

}  // namespace corvanta
