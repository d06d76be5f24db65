#include "skiff/gtk/window_attributes.hpp"

#include <climits>
#include <cmath>

#include "skiff/gtk/icon.hpp"

namespace skiff::gtk {

namespace {

// GTK sizes are logical pixels already: the toolkit scales them by the monitor's factor.
int logical(double pixels) {
  return int(std::lround(pixels));
}

void apply_size_limits(GtkWindow* window, const WindowSpec& window_spec) {
  GdkGeometry limits{};
  int hints = 0;
  if (window_spec.min_width || window_spec.min_height) {
    limits.min_width = window_spec.min_width ? logical(*window_spec.min_width) : -1;
    limits.min_height = window_spec.min_height ? logical(*window_spec.min_height) : -1;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (window_spec.max_width || window_spec.max_height) {
    limits.max_width = window_spec.max_width ? logical(*window_spec.max_width) : INT_MAX;
    limits.max_height = window_spec.max_height ? logical(*window_spec.max_height) : INT_MAX;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Enforced by the window manager.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &limits, GdkWindowHints(hints));
}

void apply_theme(const WindowSpec& window_spec) {
  // Without a theme of its own the window follows the system's.
  if (!window_spec.theme) return;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               gboolean(*window_spec.theme == Theme::dark), nullptr);
}

// What the window manager lets the user do with the window.
void apply_window_functions(GtkWindow* window, const WindowSpec& window_spec) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) return;
  int functions = GDK_FUNC_MOVE;
  if (window_spec.resizable) functions |= GDK_FUNC_RESIZE;
  if (window_spec.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (window_spec.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (window_spec.closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(native, GdkWMFunction(functions));
}

void on_realized(GtkWidget* widget, gpointer window_spec) {
  apply_window_functions(GTK_WINDOW(widget), *static_cast<const WindowSpec*>(window_spec));
}

}  // namespace

void apply_window_attributes(GtkWindow* window, const WindowSpec& window_spec, const Icon& icon) {
  gtk_window_set_title(window, window_spec.title.c_str());
  gtk_window_set_default_size(window, logical(window_spec.width), logical(window_spec.height));
  apply_size_limits(window, window_spec);
  if (window_spec.x && window_spec.y) {
    gtk_window_move(window, logical(*window_spec.x), logical(*window_spec.y));
  } else if (window_spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, window_spec.resizable);
  gtk_window_set_decorated(window, window_spec.decorations);
  gtk_window_set_deletable(window, window_spec.closable);
  gtk_window_set_skip_taskbar_hint(window, window_spec.skip_taskbar);
  gtk_window_set_keep_above(window, window_spec.always_on_top);
  gtk_window_set_focus_on_map(window, window_spec.focus);
  set_window_icon(window, icon);
  apply_theme(window_spec);
  if (!window_spec.maximizable || !window_spec.minimizable) {
    auto* kept = new WindowSpec(window_spec);
    g_signal_connect_data(
        window, "realize", G_CALLBACK(on_realized), kept,
        [](gpointer data, GClosure*) { delete static_cast<WindowSpec*>(data); }, GConnectFlags(0));
  }
  if (window_spec.maximized) gtk_window_maximize(window);
  if (window_spec.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace skiff::gtk
