#include "skiff/core/page_responsiveness.hpp"

#include <utility>

#include "skiff/core/log/log.hpp"

namespace skiff {

std::string hang_question(const AppInfo& application) {
  return application.name + " is not responding";
}

PageResponsiveness::Question PageResponsiveness::hung(Clock::time_point now) {
  if (!ask_at_) {
    log::warn("connection", "the page does not respond");
    ask_at_ = now + kAskAfter;
  }
  return check(now);
}

PageResponsiveness::Question PageResponsiveness::check(Clock::time_point now) {
  if (!ask_at_ || asking_ || now < *ask_at_) return Question::keep;
  asking_ = true;
  log::warn("connection", "the page has not responded for a while: the user is asked");
  return Question::ask;
}

PageResponsiveness::Question PageResponsiveness::responsive() {
  if (!ask_at_) return Question::keep;
  ask_at_.reset();
  log::info("connection", "the page responds again");
  return std::exchange(asking_, false) ? Question::close : Question::keep;
}

void PageResponsiveness::waited(Clock::time_point now) {
  if (!std::exchange(asking_, false)) return;
  log::info("connection", "the user waits for the page");
  if (ask_at_) ask_at_ = now + kAskAgainAfter;
}

bool PageResponsiveness::reloaded() {
  if (!std::exchange(asking_, false)) return false;
  log::warn("connection", "the user reloads the page that does not respond");
  ask_at_.reset();
  return true;
}

std::optional<PageResponsiveness::Clock::time_point> PageResponsiveness::next_check() const {
  if (asking_) return std::nullopt;
  return ask_at_;
}

}  // namespace skiff
