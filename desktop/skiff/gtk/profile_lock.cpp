#include "skiff/gtk/profile_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "skiff/core/os_error.hpp"

namespace skiff::gtk {

namespace {

long holder_pid(int descriptor) {
  char text[32] = {};
  ssize_t read = pread(descriptor, text, sizeof text - 1, 0);
  return read > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

ProfileLock lock_profile(const std::string& folder) {
  const std::string path = folder + "/instance.lock";
  // Close-on-exec: the engine's processes and the programs the client starts must not keep
  // the lock after the client ends.
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return ProfileLockFailed{"cannot open " + path + ": " + last_os_error_text()};
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ProfileLock outcome =
        errno == EWOULDBLOCK
            ? ProfileLock(ProfileInUse{holder_pid(descriptor)})
            : ProfileLockFailed{"cannot lock " + path + ": " + last_os_error_text()};
    close(descriptor);
    return outcome;
  }
  // The holder's process id, for a later start to name it.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    // The lock holds without it; a later start only cannot say which process has it.
  }
  // The descriptor stays open, and the lock with it, until the process ends.
  return ProfileLocked{};
}

}  // namespace skiff::gtk
