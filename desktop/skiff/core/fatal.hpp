#pragma once
// The one way the program ends on an unrecoverable error: a report on standard error, then
// fail-fast termination with nothing unwound (Windows: status 0xC0000409; Linux: SIGABRT).
#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace skiff {

[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location where = std::source_location::current());

// The report block, without writing it: first line names the thread and the location.
std::string fatal_report(std::string_view thread_name, unsigned long long thread_id,
                         std::string_view message, const std::source_location& where);

// Reports a failed allocation in one line ("memory allocation of N bytes failed") and stops.
// The program's operator new calls it (out_of_memory.cpp).
[[noreturn]] void report_out_of_memory(std::size_t bytes);

// Makes std::terminate (an exception that nothing catches, on any thread) end in fatal_stop,
// with the exception's text where it has one. Process-wide; main-thread preparation calls it.
void install_terminate_handler();

// Ends the process at once through the system's fail-fast path.
[[noreturn]] void fail_fast();

}  // namespace skiff
