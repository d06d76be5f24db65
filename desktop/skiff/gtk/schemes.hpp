#pragma once
// The shell's custom schemes on the engine: the local origin and the call endpoint, both
// secure and CORS-enabled so that an https page can reach the endpoint with fetch().
#include <webkit2/webkit2.h>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

void register_custom_schemes(WebKitWebContext* context, Runtime& runtime);

}  // namespace skiff::gtk
