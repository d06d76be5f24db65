#pragma once
// A native window's attributes from its window window_spec: title, size and limits in logical
// pixels, position, decorations, the window manager's functions, icon and theme.
#include <gtk/gtk.h>

#include "skiff/core/window.hpp"

namespace skiff::gtk {

void apply_window_attributes(GtkWindow* window, const WindowSpec& window_spec, const Icon& icon);

}  // namespace skiff::gtk
