#pragma once
// What the client does with a feed it read: nothing, tell the user once per version that an
// update is available (and that the administrator installs updates), or fetch the installer.
#include <optional>

#include "settings/semver.hpp"
#include "updates/feed.hpp"
#include "updates/policy.hpp"

namespace corvanta::updates {

enum class UpdateAction { none, notify, download };

// `notified`: the version the user was last told about, if any.
UpdateAction decide(UpdateMode mode, const SemVer& running, const Feed& feed,
                    const std::optional<SemVer>& notified);

}  // namespace corvanta::updates
