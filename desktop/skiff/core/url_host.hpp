#pragma once
// The host of a URL, read as browsers read it. A special URL's host (http, https, ws, wss, ftp,
// file) is percent-decoded, lower-cased and read as an IPv4 address when it ends in a number;
// another scheme's host is kept as it is written.
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff {

Result<std::string> parse_special_host(std::string_view host);
Result<std::string> parse_opaque_host(std::string_view host);

}  // namespace skiff
