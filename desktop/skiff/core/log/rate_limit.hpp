#pragma once
// Keeps a line that a page can cause at will from flooding the log: at most `burst` lines per
// period; the lines held back are counted, and the next line let through carries the count.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace skiff::log {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimit(int burst, Clock::duration period) : burst_(burst), period_(period) {}

  // Nothing when the line is held back; else the number held back since the last one let through.
  std::optional<std::uint64_t> admit(Clock::time_point now);

 private:
  std::mutex mutex_;
  const int burst_;
  const Clock::duration period_;
  std::optional<Clock::time_point> period_start_;
  int let_through_ = 0;
  std::uint64_t held_back_ = 0;
};

// "; 3 such lines held back before this one", or nothing for none.
std::string held_back_note(std::uint64_t held_back);

}  // namespace skiff::log
