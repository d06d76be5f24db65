#pragma once
// One update check: fetch the feed, decide, and for a newer version fetch its installer into the
// updates folder (resuming a partial download of the same file) and check it. Blocking: run on
// a worker thread.
#include <optional>
#include <string>

#include "settings/semver.hpp"
#include "updates/decision.hpp"
#include "updates/feed.hpp"
#include "updates/policy.hpp"

namespace corvanta::updates::windows {

struct CheckSettings {
  UpdateMode mode = UpdateMode::off;
  skiff::Url feed;
  Transport transport = Transport::https_only;
  SemVer running;
  std::wstring program;  // the running program's file, whose signer an installer must share
  std::wstring folder;   // the updates folder, which only the user can write
  std::optional<SemVer> notified;
};

struct CheckOutcome {
  enum class Kind {
    nothing,      // no newer version, or updates off
    notify,       // a newer version the user is told of; nothing fetched
    ready,        // `installer` holds the checked installer of `feed`
    refused,      // the feed or its installer was refused: `reason`
    unreachable,  // no answer (no network, an HTTP error): `reason`; the next interval tries again
  };
  Kind kind = Kind::nothing;
  std::optional<Feed> feed;
  std::wstring installer;
  std::string reason;
};

CheckOutcome check_for_update(const CheckSettings& settings);

}  // namespace corvanta::updates::windows
