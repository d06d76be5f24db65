#include "skiff/core/log/log.hpp"

#include <atomic>

#include "skiff/core/diagnostic_output.hpp"
#include "skiff/core/log/file.hpp"
#include "skiff/core/log/logger.hpp"

namespace skiff::log {

namespace {

// Made once and never destroyed: the writer thread runs until the process ends.
std::atomic<Logger*> process_logger{nullptr};

constexpr std::string_view kFatalSubject = "fatal";

}  // namespace

void start(const std::string& folder, const std::string& name) {
  if (process_logger.load()) return;
  RotatingFile file(folder, name);
  if (auto opened = file.open(); !opened) {
    report_no_log_file(opened.error());
    return;
  }
  set_fatal_target(file.current(), file.generation(0));
  process_logger.store(new Logger(std::move(file)));
}

void report_no_log_file(std::string_view reason) {
  std::string line = "Skiff: no log file (";
  line += reason;
  line += "); the client runs on without one\n";
  write_diagnostic(line);
}

void write(Level level, std::string_view subject, std::string_view text) noexcept {
  if (Logger* logger = process_logger.load()) logger->write(level, subject, text);
}

void flush() noexcept {
  if (Logger* logger = process_logger.load()) logger->flush();
}

}  // namespace skiff::log

namespace skiff {

void log_fatal_report(std::string_view report) noexcept {
  log::Logger* logger = log::process_logger.load();
  if (!logger) return;
  try {
    std::string text;
    for (const std::string& line : logger->take_queued_for_fatal_report()) text += line;
    const std::int64_t now = log::now_unix_millis();
    while (!report.empty()) {
      auto end = report.find('\n');
      std::string_view line = report.substr(0, end);
      if (!line.empty()) text += log::format_line(now, log::Level::fatal, log::kFatalSubject, line);
      report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
    }
    log::append_fatal(text.data(), text.size());
  } catch (...) {
  }
}

void log_fatal_line_from_handler(const char* text, std::size_t size) noexcept {
  constexpr std::string_view kMiddle = " FATAL fatal: ";
  char line[512];
  log::format_timestamp(log::now_unix_millis(), line);
  std::size_t at = log::kTimestampSize;
  for (char c : kMiddle) line[at++] = c;
  for (std::size_t i = 0; i < size && at < sizeof line - 1; ++i) {
    const char c = text[i];
    if (c == '\n' && at == log::kTimestampSize + kMiddle.size()) continue;
    line[at++] = (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  }
  while (at > log::kTimestampSize + kMiddle.size() && line[at - 1] == ' ') --at;
  line[at++] = '\n';
  log::append_fatal(line, at);
}

}  // namespace skiff
