#pragma once
// Addresses as the log shows them: scheme, host, port and path only. Query strings and fragments
// carry search terms, record ids and tokens; user names and passwords carry secrets.
#include <string>
#include <string_view>

#include "skiff/core/url.hpp"

namespace skiff::log {

std::string loggable_address(const Url& url);

// Text that is not an address is not shown at all.
std::string loggable_address(std::string_view text);

}  // namespace skiff::log
