#pragma once
// Event names that pages may listen to and emit.
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff::plugins {

// Refuses a name that is empty or holds characters other than letters, digits, "-", "/", ":"
// and "_", with the text pages are shown.
Result<> check_event_name(std::string_view name);

}  // namespace skiff::plugins
