#pragma once
// A second, deliberately plain glob matcher for differential fuzzing: it reads the pattern
// character by character at match time and memoises (pattern position, text position), so it is
// obviously right and polynomial, where the shell's matcher compiles tokens and matches greedily.
#include <optional>
#include <string_view>

#include "skiff/core/glob.hpp"

namespace corvanta::fuzz {

// Whether the pattern compiles; if so, whether it matches the whole text.
std::optional<bool> reference_glob_match(std::string_view pattern, std::string_view text,
                                         const skiff::GlobOptions& options);

}  // namespace corvanta::fuzz
