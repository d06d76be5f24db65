#pragma once
// The one stream of page events: each backend translates its engine's events about the page in
// a web view once, into these, and hands them to the web view's PageEvents. It fans each event
// out in one order, written here once:
//   1. documents: a new document ends the one before it, with its listeners and late replies;
//   2. connection recovery: a failed load or an ended page process may be answered with an
//      address to load, which the backend then loads;
//   3. the diagnostics log, which so also sees a failure that recovery answered;
//   4. the application, told of a load that finished.
// A page that stops responding is asked about (PageResponsiveness), never reloaded by itself.
#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "skiff/core/connection.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/page_responsiveness.hpp"
#include "skiff/core/url.hpp"

namespace skiff {

class Runtime;

// A new document in the web view. The engine's own error page counts as a document for the
// pages (the one before it has ended) but is no page the user reached.
struct DocumentCommitted {
  std::string address;  // as the engine gives it
  bool engine_error_page = false;
};

// The navigation's document finished loading, at `address` (as the engine gives it).
struct LoadFinished {
  std::string address;
};

// A navigation failed.
struct LoadFailed {
  std::string address;              // the failing address, as the engine gives it
  std::optional<FailureKind> kind;  // the connection failure, when it is one
  bool cancelled = false;           // stopped by the user or replaced by another navigation
  std::string engine_text;          // the engine's own words, as the log writes them
};

enum class ProcessEnd {
  page_crashed,        // the page's process exited or crashed
  page_unresponsive,   // the page's process does not respond (it may still recover)
  page_out_of_memory,  // the engine ended it over its memory limit
  browser_exited,      // the runtime's browser process exited and took the web view with it
  ended_by_shell,      // the shell closed the web view
  other,               // a helper process the engine starts again by itself
};

// A process of the engine ended.
struct PageProcessEnded {
  ProcessEnd kind;
  std::string engine_text;      // the engine's own words, as the log writes them
  std::string showing;          // the address the web view showed, as the engine gives it
  std::optional<Url> document;  // the last document the user reached, if known
};

// The page's process responds again.
struct PageResponsive {};

// The time the last reaction's `check_in` asked for has come.
struct ResponsivenessCheck {};

// The user answered the question about the page that does not respond.
struct HangAnswered {
  bool reload = false;          // "Reload page"; else "Wait"
  std::optional<Url> document;  // the last document the user reached, if known
};

// The user clicked or typed in the window.
struct UserActed {};

// The web view is gone.
struct WebviewClosed {};

using PageEvent =
    std::variant<DocumentCommitted, LoadFinished, LoadFailed, PageProcessEnded, PageResponsive,
                 ResponsivenessCheck, HangAnswered, UserActed, WebviewClosed>;

// What the backend does after an event.
struct PageReaction {
  std::optional<Url> load;      // load this address in the web view
  bool in_new_webview = false;  // ...in a new web view: the old one went with its browser process
  bool failure_taken = false;   // the shell answers the failure: no engine error page for it
  // The question about a page that does not respond: shown, closed, or left as it is.
  PageResponsiveness::Question question = PageResponsiveness::Question::keep;
  // Hand in ResponsivenessCheck after this long (the engine may say nothing more meanwhile).
  std::optional<std::chrono::milliseconds> check_in;
  bool end_page_process = false;  // the page's hung process is ended before `load`
};

// The stream of one web view's page events.
class PageEvents {
 public:
  using Clock = std::chrono::steady_clock;

  PageEvents(Runtime& runtime, WebviewLabel label);

  PageReaction handle(const PageEvent& event, Clock::time_point now = Clock::now());

  // The question about a page that does not respond: "<application> is not responding".
  std::string hang_question() const;

 private:
  PageReaction recover(const PageEvent& event);
  void follow_responsiveness(const PageEvent& event, Clock::time_point now, PageReaction& reaction);
  void log(const PageEvent& event);
  bool take_first_navigation();

  Runtime& runtime_;
  WebviewLabel label_;
  bool first_navigation_done_ = false;
  PageResponsiveness responsiveness_;
};

}  // namespace skiff
