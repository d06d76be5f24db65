#pragma once
// Texts for the operating system's errors: the system's message, then " (os error N)" with the
// number the system gave (errno on Linux, the error code on Windows).
#include <string>

namespace skiff {

#ifdef _WIN32
using OsErrorCode = unsigned long;
#else
using OsErrorCode = int;
#endif

// The system's message alone, without a trailing line end; "Unknown error" when it has none.
std::string os_error_message(OsErrorCode code);
std::string os_error_text(OsErrorCode code);

// The calling thread's last error (errno; GetLastError()).
OsErrorCode last_os_error();
std::string last_os_error_text();

}  // namespace skiff
