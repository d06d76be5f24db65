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

void apply_size_limits(GtkWindow* window, const WindowSpec& spec) {
  GdkGeometry limits{};
  int hints = 0;
  if (spec.min_width || spec.min_height) {
    limits.min_width = spec.min_width ? logical(*spec.min_width) : -1;
    limits.min_height = spec.min_height ? logical(*spec.min_height) : -1;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    limits.max_width = spec.max_width ? logical(*spec.max_width) : INT_MAX;
    limits.max_height = spec.max_height ? logical(*spec.max_height) : INT_MAX;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Enforced by the window manager.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &limits, GdkWindowHints(hints));
}

void apply_theme(const WindowSpec& spec) {
  // Without a theme of its own the window follows the system's.
  if (!spec.theme) return;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               gboolean(*spec.theme == Theme::dark), nullptr);
}

// What the window manager lets the user do with the window.
void apply_window_functions(GtkWindow* window, const WindowSpec& spec) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) return;
  int functions = GDK_FUNC_MOVE;
  if (spec.resizable) functions |= GDK_FUNC_RESIZE;
  if (spec.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (spec.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (spec.closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(native, GdkWMFunction(functions));
}

void on_realized(GtkWidget* widget, gpointer spec) {
  apply_window_functions(GTK_WINDOW(widget), *static_cast<const WindowSpec*>(spec));
}

}  // namespace

void apply_window_attributes(GtkWindow* window, const WindowSpec& spec, const Icon& icon) {
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, logical(spec.width), logical(spec.height));
  apply_size_limits(window, spec);
  if (spec.x && spec.y) {
    gtk_window_move(window, logical(*spec.x), logical(*spec.y));
  } else if (spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_focus_on_map(window, spec.focus);
  set_window_icon(window, icon);
  apply_theme(spec);
  if (!spec.maximizable || !spec.minimizable) {
    auto* kept = new WindowSpec(spec);
    g_signal_connect_data(
        window, "realize", G_CALLBACK(on_realized), kept,
        [](gpointer data, GClosure*) { delete static_cast<WindowSpec*>(data); }, GConnectFlags(0));
  }
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace skiff::gtk
