#pragma once
// The IP address forms of a URL's host, read and written as browsers do: IPv4 in any of its
// number forms ("0x7f.1", "017700000001", "127.1"), IPv6 with "::" and an embedded IPv4 tail.
#include <optional>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff {

// Whether a domain is to be read as IPv4: its last label (a trailing dot aside) is a number.
bool ends_in_a_number(std::string_view domain);

// Dotted decimal, "127.0.0.1".
Result<std::string> parse_ipv4(std::string_view text);

// The address between the brackets, written back in its shortest form with the brackets.
Result<std::string> parse_ipv6(std::string_view text);

}  // namespace skiff
