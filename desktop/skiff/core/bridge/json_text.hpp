#pragma once
// Reading JSON that a page sent: the JSON reader's messages end with " at line L column C",
// and nesting is limited so that no page can exhaust the stack of the thread that later
// walks or writes the value.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "skiff/core/result.hpp"

namespace skiff::bridge {

inline constexpr std::size_t kJsonNestingLimit = 128;

// The value, or the reader's message.
Result<nlohmann::json> read_json(std::string_view text);

}  // namespace skiff::bridge
