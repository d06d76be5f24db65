#pragma once
// Reading a Content-Type value: "type/subtype" with optional ";name=value" parameters.
#include <optional>
#include <string>
#include <string_view>

namespace skiff::bridge {

// The media type's essence, "type/subtype" in lower case; nothing when the value is not a
// valid media type.
std::optional<std::string> media_type_essence(std::string_view value);

}  // namespace skiff::bridge
