#include "skiff/gtk/main_thread.hpp"

#include <sys/syscall.h>
#include <unistd.h>

namespace skiff::gtk {

// On Linux the main thread's id is the process id.
bool on_main_thread() {
  return syscall(SYS_gettid) == getpid();
}

}  // namespace skiff::gtk
