#include "assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <memory>

namespace corvanta::assets {

std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> plain;
  plain.reserve(compressed.size());
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    // With no output buffer of ours the decoder keeps the output and hands it over below.
    std::size_t available_out = 0;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    std::size_t size = 0;
    while (const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size)) {
      if (size == 0) break;
      plain.insert(plain.end(), chunk, chunk + size);
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // Bytes after the end of the stream mean the entry is not what the build stored.
    if (result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0) return plain;
    return std::nullopt;
  }
}

}  // namespace corvanta::assets
