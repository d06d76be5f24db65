#include "skiff/gtk/loop.hpp"

#include <gtk/gtk.h>

namespace skiff::gtk {

void MainContextProxy::post(std::function<void()> task) {
  auto* owned = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void MainContextProxy::request_exit() {
  gtk_main_quit();
}

}  // namespace skiff::gtk
