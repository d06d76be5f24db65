#pragma once
// The Content-Type of a local-origin answer.
#include <cstdint>
#include <span>
#include <string_view>

namespace corvanta::assets {

// The type the name table gives for the text after the name's last "." (a name without "." is
// looked up whole); "text/html" for anything the table does not list.
std::string_view content_type_for_name(std::string_view name);

// The type of an answer to a request for `requested_name`: a name ending in ".svg" takes its
// type from the name table; any other takes the type the body's leading bytes show, or, when
// they show none or only plain text, the name table's.
std::string_view choose_content_type(std::string_view requested_name,
                                     std::span<const std::uint8_t> body);

}  // namespace corvanta::assets
