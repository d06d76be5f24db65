#include "skiff/core/log/download_failures.hpp"

#include "skiff/core/log/log.hpp"
#include "skiff/core/log/rate_limit.hpp"

namespace skiff::log {

void download_failed(const std::string& reason) noexcept {
  static RateLimit limit(10, std::chrono::minutes(1));
  try {
    auto admitted = limit.admit(RateLimit::Clock::now());
    if (!admitted) return;
    write(Level::warn, "download", "failed: " + reason + held_back_note(*admitted));
  } catch (...) {
  }
}

void download_kept_from_opening(const std::string& content_type) noexcept {
  static RateLimit limit(10, std::chrono::minutes(1));
  try {
    auto admitted = limit.admit(RateLimit::Clock::now());
    if (!admitted) return;
    write(Level::info, "download",
          "saved a file of type " + content_type +
              ", which can run programs: offered in its folder only" + held_back_note(*admitted));
  } catch (...) {
  }
}

}  // namespace skiff::log
