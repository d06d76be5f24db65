#include "opener/linux/gio.hpp"

#include <gio/gio.h>

namespace corvanta::opener::linux_desktop {

std::optional<std::string> launch_default_handler(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error->message;
  g_error_free(error);
  return text;
}

std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string text = uri;
  g_free(uri);
  g_object_unref(file);
  return text;
}

}  // namespace corvanta::opener::linux_desktop
