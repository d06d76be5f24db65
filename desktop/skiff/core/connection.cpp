#include "skiff/core/connection.hpp"

#include <algorithm>
#include <string>

#include "skiff/core/log/address.hpp"
#include "skiff/core/log/log.hpp"

namespace skiff {

namespace {

constexpr auto kFirstRetry = std::chrono::seconds(2);
constexpr auto kLongestRetry = std::chrono::seconds(30);
constexpr unsigned kCrashesTolerated = 3;
constexpr unsigned kRecreationTries = 5;

std::string without_query(const Url& address) {
  std::string text = address.serialize();
  return text.substr(0, text.find_first_of("?#"));
}

}  // namespace

std::string_view failure_kind_name(FailureKind kind) {
  switch (kind) {
    case FailureKind::offline:
      return "offline";
    case FailureKind::host_not_found:
      return "host-not-found";
    case FailureKind::refused:
      return "refused";
    case FailureKind::timed_out:
      return "timed-out";
    case FailureKind::certificate:
      return "certificate";
    case FailureKind::certificate_required:
      return "certificate-required";
    case FailureKind::unreachable:
      return "unreachable";
    case FailureKind::stopped_working:
      return "stopped-working";
  }
  return "unreachable";
}

std::chrono::seconds retry_delay(unsigned failures) {
  auto delay = kFirstRetry;
  for (unsigned i = 1; i < failures && delay < kLongestRetry; ++i) delay *= 2;
  return std::min(delay, std::chrono::seconds(kLongestRetry));
}

std::chrono::seconds recreation_retry_delay(unsigned failed) {
  if (failed == 0) failed = 1;
  if (failed > kRecreationTries) return std::chrono::seconds(30);
  return std::chrono::seconds(1u << (failed - 1));
}

bool recreation_gave_up(unsigned failed) {
  return failed >= kRecreationTries;
}

std::optional<Url> same_origin_address(const Url& failed, const Url& home) {
  bool web = home.scheme() == "http" || home.scheme() == "https";
  if (!web || failed.origin() != home.origin()) return std::nullopt;
  return failed;
}

bool CrashCounter::too_many() {
  return ++ends_ > kCrashesTolerated;
}

ConnectionRecovery::ConnectionRecovery(Url home, Url connection_page)
    : home_(std::move(home)), connection_page_(std::move(connection_page)) {}

bool ConnectionRecovery::is_connection_page(const Url& address) const {
  return without_query(address) == without_query(connection_page_);
}

bool ConnectionRecovery::navigation_failed(const Url& address, FailureKind kind) {
  if (is_connection_page(address)) return false;
  failure_ = Failure{kind, address};
  ++failures_in_a_row_;
  log::warn("connection", "connection page shown (" + std::string(failure_kind_name(kind)) +
                              ") for " + log::loggable_address(address) + ", attempt " +
                              std::to_string(failures_in_a_row_));
  return true;
}

void ConnectionRecovery::page_committed(const Url& address) {
  if (is_connection_page(address)) return;
  if (failure_) {
    log::info("connection", "reconnected: " + log::loggable_address(address) + " loaded after " +
                                std::to_string(failures_in_a_row_) + " failed attempts");
  }
  failure_.reset();
  failures_in_a_row_ = 0;
}

ConnectionRecovery::CrashAnswer ConnectionRecovery::page_process_ended(const Url& current) {
  if (!crashes_.too_many()) {
    log::warn("connection", "page process ended: reloading " + log::loggable_address(current));
    return CrashAnswer::reload;
  }
  crashes_.clear();
  if (is_connection_page(current) && failure_ && failure_->kind == FailureKind::stopped_working) {
    log::error("connection",
               "the connection page's process keeps ending too: nothing more is "
               "loaded in this window");
    return CrashAnswer::leave;
  }
  log::error("connection", "page process ended more than " + std::to_string(kCrashesTolerated) +
                               " times in a row: the page stopped working");
  Url address = is_connection_page(current) && failure_ ? failure_->address : current;
  failure_ = Failure{FailureKind::stopped_working, std::move(address)};
  failures_in_a_row_ = 0;
  return CrashAnswer::show_connection_page;
}

const Url& ConnectionRecovery::webview_lost(const Url& address) {
  log::error("connection", "the web view could not be made again: the page stopped working");
  Url failed = is_connection_page(address) && failure_ ? failure_->address : address;
  failure_ = Failure{FailureKind::stopped_working, std::move(failed)};
  failures_in_a_row_ = 0;
  return connection_page_;
}

nlohmann::json ConnectionRecovery::state() const {
  // A page that opens the connection page by itself is offered the service's home address.
  if (!failure_) return {{"retry", home_.serialize()}};
  auto target = same_origin_address(failure_->address, home_).value_or(home_);
  // Only an address of the service is retried by itself; a page that keeps dying is not, nor
  // a server that wants a certificate: trying again asks the user for one.
  bool retries = failure_->kind != FailureKind::stopped_working &&
                 failure_->kind != FailureKind::certificate_required &&
                 same_origin_address(failure_->address, home_).has_value();
  return {{"kind", failure_kind_name(failure_->kind)},
          // Shown as the log shows it: a page can put its own words into the other parts.
          {"address", log::loggable_address(failure_->address)},
          {"retry", target.serialize()},
          {"retryIn", retries ? nlohmann::json(retry_delay(failures_in_a_row_).count())
                              : nlohmann::json(nullptr)}};
}

}  // namespace skiff
