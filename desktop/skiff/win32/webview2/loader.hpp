#pragma once
// Our WebView2 loader: the runtime probe on the real system, and the runtime's library.
#include <optional>

#include "skiff/win32/webview2/runtime_probe.hpp"

namespace skiff::win32::webview2 {

// Whether and where a WebView2 runtime is installed, asked of the system once per process on
// the first call (the shell asks when it starts); later calls return the same answer.
const std::optional<RuntimeLocation>& installed_runtime();

// The system as the probe sees it: registry, environment, files, the program's own path.
const ProbeSource& system_probe_source();

}  // namespace skiff::win32::webview2
