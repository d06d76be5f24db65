#include "skiff/core/log/rate_limit.hpp"

namespace skiff::log {

std::optional<std::uint64_t> RateLimit::admit(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!period_start_ || now - *period_start_ >= period_) {
    period_start_ = now;
    let_through_ = 0;
  }
  if (let_through_ >= burst_) {
    ++held_back_;
    return std::nullopt;
  }
  ++let_through_;
  const std::uint64_t held_back = held_back_;
  held_back_ = 0;
  return held_back;
}

}  // namespace skiff::log
