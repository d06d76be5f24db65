#pragma once
// The web view profile's lock: the engine does not share its data files between processes, so
// one process at a time uses a profile. An flock, which the kernel releases when the process
// ends however it ends: a copy that was killed or crashed leaves no lock behind.
#include <string>
#include <variant>

namespace skiff::gtk {

// Ours until the process ends.
struct ProfileLocked {};
// Another live process holds the lock; `pid` is the one it wrote, 0 when it has not yet.
struct ProfileInUse {
  long pid = 0;
};
// The lock could not be taken (a file system without locks, a file that cannot be opened).
struct ProfileLockFailed {
  std::string error;
};

using ProfileLock = std::variant<ProfileLocked, ProfileInUse, ProfileLockFailed>;

// Takes the lock of the profile folder `folder`, which exists, for the rest of the process.
ProfileLock lock_profile(const std::string& folder);

}  // namespace skiff::gtk
