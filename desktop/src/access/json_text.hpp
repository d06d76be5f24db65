#pragma once
// Reading JSON that a page sent: the JSON reader's messages end with " at line L column C",
// and nesting is limited so that no page can exhaust the stack of the thread that later
// walks or writes the value.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace corvanta::access {

inline constexpr std::size_t kJsonNestingLimit = 128;

// The value, or the error message.
std::variant<nlohmann::json, std::string> read_json(std::string_view text);

}  // namespace corvanta::access
