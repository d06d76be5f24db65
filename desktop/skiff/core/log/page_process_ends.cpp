#include "skiff/core/log/page_process_ends.hpp"

#include <atomic>
#include <cstdint>

#include "skiff/core/log/log.hpp"
#include "skiff/core/log/rate_limit.hpp"

namespace skiff::log {

void page_process_ended(const std::string& text) noexcept {
  static std::atomic<std::uint64_t> ends{0};
  static RateLimit limit(5, std::chrono::minutes(1));
  try {
    const std::uint64_t count = ++ends;
    auto admitted = limit.admit(RateLimit::Clock::now());
    if (!admitted) return;
    error("page-process", text + " (" + std::to_string(count) + " ended this run" +
                              held_back_note(*admitted) + ")");
  } catch (...) {
  }
}

}  // namespace skiff::log
