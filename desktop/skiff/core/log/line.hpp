#pragma once
// One line of the diagnostics log: "<ISO-8601 UTC time> <LEVEL> <subject>: <text>\n", UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skiff::log {

enum class Level { info, warn, error, fatal };

std::string_view level_name(Level level);

// "2026-12-16T13:01:33.123Z" for milliseconds since 1970-01-01 UTC: kTimestampSize characters
// written to `out`, no allocation and no library call, so that a signal handler may use it.
inline constexpr std::size_t kTimestampSize = 24;
void format_timestamp(std::int64_t unix_millis, char* out);

// Milliseconds since 1970-01-01 UTC from the system clock (clock_gettime/GetSystemTimeAsFileTime,
// both safe in a signal handler).
std::int64_t now_unix_millis() noexcept;

// A text longer than this is cut (a line stays readable and far below the file's cap).
inline constexpr std::size_t kMaxTextSize = 2048;

// The line, with the text made one line of valid UTF-8: control characters (line breaks
// included) become spaces, ill-formed bytes U+FFFD.
std::string format_line(std::int64_t unix_millis, Level level, std::string_view subject,
                        std::string_view text);

}  // namespace skiff::log
