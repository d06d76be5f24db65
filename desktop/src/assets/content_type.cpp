#include "assets/content_type.hpp"

#include <array>

#include "assets/magic_sniffer.hpp"

namespace corvanta::assets {

namespace {

struct NameRule {
  std::string_view extension;
  std::string_view type;
};

constexpr std::string_view kDefaultType = "text/html";

constexpr std::array kNameTable = {
    NameRule{"bin", "application/octet-stream"},
    NameRule{"css", "text/css"},
    NameRule{"less", "text/css"},
    NameRule{"sass", "text/css"},
    NameRule{"styl", "text/css"},
    NameRule{"csv", "text/csv"},
    NameRule{"html", "text/html"},
    NameRule{"ico", "image/vnd.microsoft.icon"},
    NameRule{"js", "text/javascript"},
    NameRule{"mjs", "text/javascript"},
    NameRule{"json", "application/json"},
    NameRule{"jsonld", "application/ld+json"},
    NameRule{"mp4", "video/mp4"},
    NameRule{"rtf", "application/rtf"},
    NameRule{"svg", "image/svg+xml"},
    NameRule{"txt", "text/plain"},
};

}  // namespace

std::string_view content_type_for_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
  for (const auto& rule : kNameTable) {
    if (rule.extension == extension) return rule.type;
  }
  return kDefaultType;
}

std::string_view choose_content_type(std::string_view requested_name,
                                     std::span<const std::uint8_t> body) {
  if (requested_name.ends_with(".svg")) return content_type_for_name(requested_name);
  auto sniffed = sniff_content_type(body);
  if (sniffed && *sniffed != "text/plain") return *sniffed;
  return content_type_for_name(requested_name);
}

}  // namespace corvanta::assets
