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

std::string held_back_note(std::uint64_t held_back) {
  if (held_back == 0) return {};
  return "; " + std::to_string(held_back) + " such lines held back before this one";
}

}  // namespace skiff::log
