#pragma once
// What the client leaves for its next start when it ends for an update, and how the next start
// reads it: the page the user was on, to open again, and the version being installed, to say
// whether the installer put it there. Both are files of the updates folder, which only the user
// can write; what they hold is still checked like any address from outside.
#include <optional>
#include <string>
#include <string_view>

#include "settings/semver.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::updates {

// The saved page when the window may open it instead of `start`: an address of the start
// address's origin, without credentials. Anything else (the connection page, another site,
// text that is no address) gives nothing, and the window opens `start`.
std::optional<skiff::Url> page_to_resume(std::string_view saved, const skiff::Url& start);

struct InstalledUpdate {
  bool went_through = false;  // the running version is the one installed, or a later one
  std::string line;           // what the log says of it
};

// What the start after an installer ran for `installing` (the version text the client saved)
// says of it, or nothing when that text is no version.
std::optional<InstalledUpdate> installed_update(std::string_view installing, const SemVer& running);

}  // namespace corvanta::updates
