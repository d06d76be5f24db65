#pragma once
// The engine context shared by every web view of the process: the persistent profile with its
// cookie store, the shell's custom schemes, and the handling of downloads.
#include <webkit2/webkit2.h>

#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// Made on the first call and kept for the life of the process. Fails with the file-system
// error's text when the profile folders cannot be created.
Result<WebKitWebContext*> shared_web_context(Runtime& runtime);

}  // namespace skiff::gtk
