#pragma once
// Standard error, for whoever runs the program from a terminal or captures its output: every
// report the program writes there goes through here. The text goes out at once with the
// system's own write, nothing allocated and no lock taken, so the fatal paths (signal and
// exception handlers included) use it too.
#include <string_view>

namespace skiff {

void write_diagnostic(std::string_view text) noexcept;

}  // namespace skiff
