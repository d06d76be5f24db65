#pragma once
// Connection recovery of a window that shows a remote service: which failed navigations show
// the connection page, what it retries and when, and when a dying page process stops being
// reloaded. The backends report the engine's events and navigate; the rules live here.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "skiff/core/url.hpp"

namespace skiff {

enum class FailureKind {
  offline,
  host_not_found,
  refused,
  timed_out,
  certificate,
  certificate_required,  // the server asked for the user's certificate and refused the answer
  unreachable,
  stopped_working,
};

std::string_view failure_kind_name(FailureKind kind);

// The wait before the retry after `failures` failed attempts in a row (1 or more): 2 s,
// doubling, at most 30 s.
std::chrono::seconds retry_delay(unsigned failures);

// The wait before the next try at making the web view again after `failed` tries in a row (1 or
// more) could not: 1 s, doubling to 16 s (five tries within a minute), then 30 s.
std::chrono::seconds recreation_retry_delay(unsigned failed);
// Whether the tries after `failed` ones show the connection page saying that the page stopped
// working, rather than the page: from the fifth failure on.
bool recreation_gave_up(unsigned failed);

// The address a retry may load: the failed address when it is of the home address's origin,
// otherwise none (the connection page then offers the home address only).
std::optional<Url> same_origin_address(const Url& failed, const Url& home);

// Counts page-process ends in a row: a fourth end with no user action since the first is a page
// that stopped working, however slowly it dies (a page the engine takes minutes to end over
// its memory would otherwise be reloaded for ever).
class CrashCounter {
 public:
  // Records an end; true when it is one too many.
  bool too_many();
  // The user clicked, typed or tried again: the count starts afresh.
  void clear() { ends_ = 0; }

 private:
  unsigned ends_ = 0;
};

class ConnectionRecovery {
 public:
  ConnectionRecovery(Url home, Url connection_page);

  const Url& connection_page() const { return connection_page_; }

  // A top-level navigation to `address` failed with `kind`: holds the failure and returns
  // whether to show the connection page (not when the connection page itself failed).
  bool navigation_failed(const Url& address, FailureKind kind);
  // A document committed at `address`: any page but the connection page ends the failure.
  void page_committed(const Url& address);

  // `leave`: the page that says the page stopped working keeps dying too; nothing more is
  // loaded, rather than loading it again and again at the speed it dies.
  enum class CrashAnswer { reload, show_connection_page, leave };
  // The page process ended while `current` was shown.
  CrashAnswer page_process_ended(const Url& current);
  // The web view could not be made again for `address`: the connection page, to be shown once
  // one can be made, says that the page stopped working.
  const Url& webview_lost(const Url& address);
  // The user acted in the window: the page's ends are counted afresh.
  void user_acted() { crashes_.clear(); }

  // What the connection page shows: {"kind", "address", "retry", "retryIn"}, the address
  // without user info, query and fragment; only {"retry"} with the home address while no
  // failure is held. "retryIn" (seconds) is null when it does not retry by itself.
  nlohmann::json state() const;

 private:
  struct Failure {
    FailureKind kind;
    Url address;
  };
  bool is_connection_page(const Url& address) const;

  Url home_;
  Url connection_page_;
  std::optional<Failure> failure_;
  unsigned failures_in_a_row_ = 0;
  CrashCounter crashes_;
};

}  // namespace skiff
