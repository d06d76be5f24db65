#include "skiff/gtk/download_destination.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {

namespace {

// Past this many numbered names the folder is not a Downloads folder a person keeps.
constexpr unsigned kMaxNumber = 10000;
// The file system's limit on a name, less the suffix of the engine's partial file.
constexpr std::size_t kMaxNameBytes = 255 - std::char_traits<char>::length(".wkdownload");

// The first `size` bytes of `text`, fewer when they would end inside a UTF-8 sequence.
std::string cut_at_character(const std::string& text, std::size_t size) {
  if (size >= text.size()) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

}  // namespace

std::string safe_file_name(const char* suggested) {
  GText base(g_path_get_basename(suggested && *suggested ? suggested : "download"));
  std::string name(base.get());
  if (name == "." || name == ".." || name == G_DIR_SEPARATOR_S) name = "download";
  return name;
}

std::string numbered_name(const std::string& name, unsigned n) {
  std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string number = n == 0 ? "" : " (" + std::to_string(n) + ")";
  std::string extension = name.substr(dot);
  // A text that long after the last dot is no extension to keep.
  if (number.size() + extension.size() > kMaxNameBytes / 2)
    return cut_at_character(name, kMaxNameBytes - number.size()) + number;
  return cut_at_character(name.substr(0, dot), kMaxNameBytes - number.size() - extension.size()) +
         number + extension;
}

Result<std::string> reserve_download_file(const std::string& folder, const std::string& name) {
  for (unsigned n = 0; n <= kMaxNumber; ++n) {
    GText path(g_build_filename(folder.c_str(), numbered_name(name, n).c_str(), nullptr));
    int file = g_open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file >= 0) {
      g_close(file, nullptr);
      return std::string(path.get());
    }
    if (errno != EEXIST) return Failure{std::string(g_strerror(errno))};
  }
  return Failure{std::string("too many files named ") + name};
}

}  // namespace skiff::gtk
