#pragma once
// One copy of the program per web view profile. The copy that owns the profile's name on the
// session bus and the profile's lock runs; a later start with the same profile asks it to bring
// its window to the front and ends. Without a session bus the lock alone keeps a second copy
// out of the profile.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// The name on the session bus: the identifier for the account's own profile
// (`<home>/.local/share/<identifier>`, `home` from the password database), and for any other
// profile (another XDG_DATA_HOME or HOME) the identifier with a part drawn from the profile's
// path, so that copies with different profiles on one bus run side by side.
std::string application_id(const std::string& identifier, const std::string& profile,
                           const std::string& home);

class SingleCopy {
 public:
  // Main thread, GTK initialised. The exit code with which this start ends, or nothing when it
  // is the profile's one copy and runs.
  std::optional<int> claim(Runtime& runtime);

 private:
  GObjectRef<GtkApplication> application_;
};

}  // namespace skiff::gtk
