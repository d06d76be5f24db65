#include "skiff/core/z85.hpp"

#include <array>
#include <string_view>

#include "skiff/core/random.hpp"

namespace skiff {

namespace {
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);
}  // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return Failure{"Z85 encodes whole groups of 4 bytes"};
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = std::uint32_t(bytes[i]) << 24 | std::uint32_t(bytes[i + 1]) << 16 |
                         std::uint32_t(bytes[i + 2]) << 8 | std::uint32_t(bytes[i + 3]);
    std::array<char, 5> digits;
    for (int d = 4; d >= 0; --d) {
      digits[std::size_t(d)] = kAlphabet[word % 85];
      word /= 85;
    }
    text.append(digits.data(), digits.size());
  }
  return text;
}

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes;
  fill_random(bytes);
  return *z85_encode(bytes);
}

}  // namespace skiff
