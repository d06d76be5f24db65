#include "skiff/core/fatal.hpp"

#include <cstdio>
#include <new>

#include "skiff/core/diagnostic_output.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/thread.hpp"

namespace skiff {

std::string fatal_report(std::string_view thread_name, unsigned long long thread_id,
                         std::string_view message, const std::source_location& where) {
  std::string report = "\nthread '" + std::string(thread_name) + "' (" + std::to_string(thread_id) +
                       ") stopped at " + where.file_name() + ":" + std::to_string(where.line()) +
                       ":" + std::to_string(where.column()) + ":\n";
  report += message;
  report += "\nnote: run the program under a debugger (gdb, WinDbg) to obtain a backtrace\n";
  return report;
}

void fatal_stop(std::string_view message, std::source_location where) {
  std::string report = fatal_report(current_thread_name(), current_thread_id(), message, where);
  write_diagnostic(report);
  log_fatal_report(report);
  fail_fast();
}

void report_out_of_memory(std::size_t bytes) {
  char line[96];
  int n = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", bytes);
  write_diagnostic({line, std::size_t(n)});
  log_fatal_line_from_handler(line, std::size_t(n));
  fail_fast();
}

}  // namespace skiff
