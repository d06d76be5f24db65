#pragma once
// Where the log lives for the current user: Linux "$XDG_STATE_HOME/<identifier>/logs" (else
// "~/.local/state/<identifier>/logs"); Windows "<local application data>\<identifier>\logs",
// beside the web view runtime's own "EBWebView" folder in the profile folder, so that clearing
// the runtime's data keeps the log.
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff::log {

// The folder, or the reason there is none.
Result<std::string> log_folder(std::string_view identifier);

}  // namespace skiff::log
