#include "skiff/gtk/platform_log.hpp"

#include <gtk/gtk.h>
#include <sys/utsname.h>
#include <webkit2/webkit2.h>

#include <string>

#include "skiff/core/log/log.hpp"

namespace skiff::gtk {

void log_platform() {
  utsname system{};
  if (uname(&system) == 0) {
    log::info("start", std::string("os ") + system.sysname + " " + system.release + " (" +
                           system.version + ") " + system.machine);
  }
  log::info("start", "runtime WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                         std::to_string(webkit_get_minor_version()) + "." +
                         std::to_string(webkit_get_micro_version()) + ", GTK " +
                         std::to_string(gtk_get_major_version()) + "." +
                         std::to_string(gtk_get_minor_version()) + "." +
                         std::to_string(gtk_get_micro_version()));
}

}  // namespace skiff::gtk
