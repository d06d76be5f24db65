#include "updates/decision.hpp"

namespace corvanta::updates {

UpdateAction decide(UpdateMode mode, const SemVer& running, const Feed& feed,
                    const std::optional<SemVer>& notified) {
  if (mode == UpdateMode::off || compare_precedence(feed.version, running) <= 0)
    return UpdateAction::none;
  if (mode == UpdateMode::install) return UpdateAction::download;
  if (notified && compare_precedence(feed.version, *notified) <= 0) return UpdateAction::none;
  return UpdateAction::notify;
}

}  // namespace corvanta::updates
