#pragma once
// Content types recognised from a body's leading bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvanta::assets {

// The type the body's signature shows: common binary formats (images, audio, video, fonts,
// archives, executables, office documents, PDF) and three text kinds (HTML, XML, shell
// scripts); nothing for anything else.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body);

}  // namespace corvanta::assets
