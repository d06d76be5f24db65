#include "skiff/gtk/runnable_file.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {

namespace {

// Types whose handlers install or run what the file holds, besides the executables the
// desktop's own test knows.
constexpr const char* kProgramTypes[] = {
    "application/x-executable",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/x-desktop",
    "application/x-shellscript",
    "application/vnd.flatpak.ref",
    "text/vbscript",
};

// Names that run as programs on this desktop or on Windows (Wine), whatever type they get.
constexpr std::string_view kProgramExtensions[] = {
    "exe", "msi",  "msp",      "com",  "scr", "pif",  "cpl",         "bat",        "cmd",
    "ps1", "psm1", "vbs",      "vbe",  "js",  "jse",  "wsf",         "wsh",        "hta",
    "lnk", "reg",  "jar",      "jnlp", "sh",  "bash", "zsh",         "csh",        "ksh",
    "run", "bin",  "appimage", "deb",  "rpm", "snap", "flatpak",     "flatpakref", "desktop",
    "py",  "pyc",  "pyw",      "pl",   "rb",  "php",  "application", "appref-ms",
};

std::string lower_extension(const std::string& path) {
  GText base(g_path_get_basename(path.c_str()));
  std::string_view name(base.get());
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

// The desktop calls every text type one that can be executable (any text may be a script): a
// text type counts only when it is a program's, as a shell or Python script is.
bool type_runs_programs(const char* type) {
  for (const char* program_type : kProgramTypes) {
    if (g_content_type_is_a(type, program_type)) return true;
  }
  if (g_content_type_is_a(type, "text/plain")) return false;
  return g_content_type_can_be_executable(type);
}

}  // namespace

bool can_run_programs(const std::string& path) {
  std::string extension = lower_extension(path);
  if (std::find(std::begin(kProgramExtensions), std::end(kProgramExtensions), extension) !=
      std::end(kProgramExtensions))
    return true;
  // A file whose type cannot be told is not opened on a guess.
  std::string type = content_type_of(path);
  return type.empty() || type_runs_programs(type.c_str());
}

std::string content_type_of(const std::string& path) {
  GObjectRef<GFile> file(g_file_new_for_path(path.c_str()));
  GObjectRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
  return type ? type : "";
}

}  // namespace skiff::gtk
