#include "skiff/core/log/navigation_failures.hpp"

#include "skiff/core/log/log.hpp"
#include "skiff/core/log/rate_limit.hpp"

namespace skiff::log {

void navigation_failed(Level level, const std::string& text) noexcept {
  static RateLimit limit(10, std::chrono::minutes(1));
  try {
    auto admitted = limit.admit(RateLimit::Clock::now());
    if (!admitted) return;
    write(level, "navigation", text + held_back_note(*admitted));
  } catch (...) {
  }
}

}  // namespace skiff::log
