#pragma once
// A failure while the shell opens its windows ends the program with a fatal stop whose message
// is "Failed to setup app: " and the error's text.
#include <source_location>
#include <string_view>

namespace skiff::win32 {

inline constexpr std::string_view kWindowCreationError = "runtime error: failed to create window";

[[noreturn]] void fail_setup(std::string_view error,
                             std::source_location where = std::source_location::current());

}  // namespace skiff::win32
