#pragma once
// The program's diagnostics log, for a support desk: what the client did and why it stopped.
// One process-wide log; until start() (and when the folder cannot be written) lines go nowhere.
// Never put in a line: cookies, the invoke key, request bodies or call payloads, query strings
// or fragments (log addresses through loggable_address), file names a page passed in.
#include <cstddef>
#include <string>
#include <string_view>

#include "skiff/core/log/line.hpp"

namespace skiff::log {

// Opens "<folder>/<name>.log" and starts the writer thread. A folder or file that cannot be
// written means no log and one line on standard error; the program runs on. Once per process.
void start(const std::string& folder, const std::string& name);

// One line on standard error: there is no log file, for `reason`, and the program runs on.
void report_no_log_file(std::string_view reason);

// Queues one line and returns at once: no disk access, no exception, on any thread.
void write(Level level, std::string_view subject, std::string_view text) noexcept;
inline void info(std::string_view subject, std::string_view text) noexcept {
  write(Level::info, subject, text);
}
inline void warn(std::string_view subject, std::string_view text) noexcept {
  write(Level::warn, subject, text);
}
inline void error(std::string_view subject, std::string_view text) noexcept {
  write(Level::error, subject, text);
}

// Waits until the queued lines are on disk (before the process exits normally).
void flush() noexcept;

}  // namespace skiff::log

namespace skiff {

// The fatal stop's report, one FATAL line per line of the report, written to the log file
// before returning, after the lines still queued.
void log_fatal_report(std::string_view report) noexcept;

// One FATAL line written from a signal or exception handler: no allocation, no lock.
void log_fatal_line_from_handler(const char* text, std::size_t size) noexcept;

}  // namespace skiff
