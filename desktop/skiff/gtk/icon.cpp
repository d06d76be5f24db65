#include "skiff/gtk/icon.hpp"

namespace skiff::gtk {

void set_window_icon(GtkWindow* window, const Icon& icon) {
  std::size_t row = std::size_t(icon.width) * 4;
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != row * icon.height) return;
  // The pixels are static data of the program: the image refers to them in place.
  GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                               int(icon.height), int(row));
  g_bytes_unref(pixels);
  gtk_window_set_icon(window, image);
  g_object_unref(image);
}

}  // namespace skiff::gtk
