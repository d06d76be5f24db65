#pragma once
// Event names that pages may listen to and emit.
#include <optional>
#include <string>
#include <string_view>

namespace skiff::plugins {

// The refusal text for a name that is empty or holds characters other than letters, digits,
// "-", "/", ":" and "_"; nothing for a valid name.
std::optional<std::string> event_name_refusal(std::string_view name);

}  // namespace skiff::plugins
