#pragma once
// Texts for operating-system errors: the system's message, then " (os error N)".
#include <string>

namespace skiff {

std::string os_error_text(unsigned long code);
std::string last_os_error_text();

}  // namespace skiff
