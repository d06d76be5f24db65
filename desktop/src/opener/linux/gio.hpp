#pragma once
// The desktop's own services through GIO: default handlers (which honour the user's
// mimeapps.list) and file URIs.
#include <string>

#include "skiff/core/result.hpp"

namespace corvanta::opener::linux_desktop {

// Opens the URI with the default handler of its scheme or, for a file, of its content type.
skiff::Result<> launch_default_handler(const std::string& uri);

// The file:// URI of a path (a relative path resolves against the current directory).
std::string file_uri(const std::string& path);

}  // namespace corvanta::opener::linux_desktop
