#pragma once
// Z85 encoding (ZeroMQ RFC 32): four bytes, read as a big-endian word, become five characters.
#include <cstdint>
#include <span>
#include <string>

#include "skiff/core/result.hpp"

namespace skiff {

// Refuses an input whose length is not a multiple of four.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// The per-process invoke key: 16 random bytes, Z85-encoded into 20 characters.
std::string make_invoke_key();

}  // namespace skiff
