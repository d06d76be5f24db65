#pragma once
// Brotli (RFC 7932) decompression of whole streams.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvanta::assets {

// The decompressed bytes, in a new buffer whose initial capacity is the compressed size;
// nothing when the input is not one complete, valid Brotli stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> compressed);

}  // namespace corvanta::assets
