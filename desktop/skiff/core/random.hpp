#pragma once
// Random bytes from the operating system's source.
#include <cstdint>
#include <span>

namespace skiff {

// Fills `out`; a failure of the system source is a fatal stop.
void fill_random(std::span<std::uint8_t> out);

}  // namespace skiff
