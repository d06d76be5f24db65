#include "skiff/core/page_events.hpp"

#include <algorithm>

#include "skiff/core/application.hpp"
#include "skiff/core/log/address.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/log/navigation_failures.hpp"
#include "skiff/core/log/page_process_ends.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool reloads_the_page(ProcessEnd kind) {
  return kind == ProcessEnd::page_crashed || kind == ProcessEnd::page_out_of_memory ||
         kind == ProcessEnd::browser_exited;
}

// Whether the page's process is gone with the event: a hang ends with it.
bool ends_the_page(const PageEvent& event) {
  if (const auto* ended = std::get_if<PageProcessEnded>(&event)) {
    return ended->kind != ProcessEnd::page_unresponsive && ended->kind != ProcessEnd::other;
  }
  return std::holds_alternative<PageResponsive>(event) ||
         std::holds_alternative<DocumentCommitted>(event) ||
         std::holds_alternative<WebviewClosed>(event);
}

}  // namespace

PageEvents::PageEvents(Runtime& runtime, WebviewLabel label)
    : runtime_(runtime), label_(std::move(label)) {}

PageReaction PageEvents::handle(const PageEvent& event, Clock::time_point now) {
  if (std::holds_alternative<DocumentCommitted>(event) ||
      std::holds_alternative<WebviewClosed>(event)) {
    runtime_.document_ended(label_.webview);
  }
  PageReaction reaction = recover(event);
  follow_responsiveness(event, now, reaction);
  log(event);
  if (std::holds_alternative<LoadFinished>(event)) runtime_.application().page_loaded();
  return reaction;
}

std::string PageEvents::hang_question() const {
  return skiff::hang_question(runtime_.application().app_info());
}

void PageEvents::follow_responsiveness(const PageEvent& event, Clock::time_point now,
                                       PageReaction& reaction) {
  const auto* ended = std::get_if<PageProcessEnded>(&event);
  if (ended && ended->kind == ProcessEnd::page_unresponsive) {
    reaction.question = responsiveness_.hung(now);
  } else if (std::holds_alternative<ResponsivenessCheck>(event)) {
    reaction.question = responsiveness_.check(now);
  } else if (ends_the_page(event)) {
    reaction.question = responsiveness_.responsive();
  } else if (const auto* answer = std::get_if<HangAnswered>(&event)) {
    if (!answer->reload) {
      responsiveness_.waited(now);
    } else if (responsiveness_.reloaded() && answer->document) {
      reaction.load = *answer->document;
      reaction.end_page_process = true;
    }
  }
  if (auto at = responsiveness_.next_check()) {
    reaction.check_in = std::max(std::chrono::milliseconds(0),
                                 std::chrono::ceil<std::chrono::milliseconds>(*at - now));
  }
}

PageReaction PageEvents::recover(const PageEvent& event) {
  ConnectionRecovery* recovery = runtime_.connection_recovery(label_.window);
  if (!recovery) return {};
  return std::visit(
      Overloaded{
          [&](const DocumentCommitted& committed) {
            auto address = Url::parse(committed.address);
            if (address && !committed.engine_error_page) recovery->page_committed(*address);
            return PageReaction{};
          },
          [&](const LoadFinished& finished) {
            if (auto address = Url::parse(finished.address)) recovery->page_committed(*address);
            return PageReaction{};
          },
          [&](const LoadFailed& failed) {
            auto address = Url::parse(failed.address);
            if (!failed.kind || !address) return PageReaction{};
            PageReaction reaction{.failure_taken = true};
            if (recovery->navigation_failed(*address, *failed.kind)) {
              reaction.load = recovery->connection_page();
            }
            return reaction;
          },
          [&](const PageProcessEnded& ended) {
            if (!reloads_the_page(ended.kind) || !ended.document) return PageReaction{};
            PageReaction reaction{.in_new_webview = ended.kind == ProcessEnd::browser_exited};
            switch (recovery->page_process_ended(*ended.document)) {
              case ConnectionRecovery::CrashAnswer::reload:
                reaction.load = *ended.document;
                break;
              case ConnectionRecovery::CrashAnswer::show_connection_page:
                reaction.load = recovery->connection_page();
                break;
              case ConnectionRecovery::CrashAnswer::leave:
                break;
            }
            return reaction;
          },
          [&](const UserActed&) {
            recovery->user_acted();
            return PageReaction{};
          },
          [](const auto&) { return PageReaction{}; },
      },
      event);
}

void PageEvents::log(const PageEvent& event) {
  auto navigation = [this](const std::string& address) {
    return std::string(take_first_navigation() ? "first navigation to " : "navigation to ") +
           log::loggable_address(address);
  };
  if (const auto* finished = std::get_if<LoadFinished>(&event)) {
    if (!first_navigation_done_) log::info("navigation", navigation(finished->address) + " loaded");
  } else if (const auto* failed = std::get_if<LoadFailed>(&event)) {
    log::navigation_failed(failed->cancelled ? log::Level::info : log::Level::warn,
                           navigation(failed->address) + " failed: " + failed->engine_text);
  } else if (const auto* ended = std::get_if<PageProcessEnded>(&event);
             ended && ended->kind != ProcessEnd::page_unresponsive) {
    // A hang is reported again every few seconds: the responsiveness writes its own lines.
    log::page_process_ended(
        ended->engine_text + " showing " +
        (ended->showing.empty() ? "(address unknown)" : log::loggable_address(ended->showing)));
  }
}

bool PageEvents::take_first_navigation() {
  return !std::exchange(first_navigation_done_, true);
}

}  // namespace skiff
