#pragma once
// Window icons from the shell's RGBA pixels.
#include <gtk/gtk.h>

#include "skiff/core/window.hpp"

namespace skiff::gtk {

// Sets the window's icon; an empty or malformed image leaves the system's default.
void set_window_icon(GtkWindow* window, const Icon& icon);

}  // namespace skiff::gtk
