#pragma once
// A page that stops responding is never reloaded without the user's word. The engine says when
// the page's process stops answering (WebView2 again every few seconds while it hangs, WebKitGTK
// once, as a property); once the page has hung for kAskAfter the user is asked "Wait" or "Reload
// page". "Wait" asks again only if the page still hangs kAskAgainAfter later; a page that responds
// again closes the question. The backends show the question and report what the engine says.
#include <chrono>
#include <optional>
#include <string>

#include "skiff/core/application.hpp"

namespace skiff {

// The question's words: "<application> is not responding".
std::string hang_question(const AppInfo& application);

class PageResponsiveness {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kAskAfter = std::chrono::seconds(10);
  static constexpr Clock::duration kAskAgainAfter = std::chrono::seconds(60);

  // What the backend does with the question.
  enum class Question { keep, ask, close };

  // The engine says the page does not respond (again).
  Question hung(Clock::time_point now);
  // The time asked for by next_check() has come.
  Question check(Clock::time_point now);
  // The page responds again, or a new document replaced it.
  Question responsive();
  // The user answered: "Wait" or "Reload page" (the page is then made anew).
  void waited(Clock::time_point now);
  // Whether to reload: not when the page recovered before the answer came.
  bool reloaded();

  // While the page hangs and no question shows: when to call check().
  std::optional<Clock::time_point> next_check() const;

 private:
  std::optional<Clock::time_point> ask_at_;  // set while the page hangs
  bool asking_ = false;
};

}  // namespace skiff
