#pragma once
// Our WebView2 loader: the runtime probe on the real system, and environment creation through
// the runtime library's own undocumented export (see interfaces.hpp).
#include <optional>
#include <string>

#include "skiff/core/result.hpp"
#include "skiff/win32/webview2/interfaces.hpp"
#include "skiff/win32/webview2/runtime_probe.hpp"

namespace skiff::win32::webview2 {

// Whether and where a WebView2 runtime is installed, asked of the system once per process on
// the first call (the shell asks when it starts); later calls return the same answer.
const std::optional<RuntimeLocation>& installed_runtime();

// The system as the probe sees it: registry, environment, files, the program's own path.
const ProbeSource& system_probe_source();

// Starts creating the environment in the runtime at `runtime` with our options; `done` is
// invoked later, from the calling thread's message loop. The loader's own overrides of the user
// data folder and the browser arguments (environment variable, then policy) apply. COM must be
// initialised single-threaded on the calling thread. Fails with the error's text when the
// runtime cannot be loaded or refuses to start.
Result<> start_environment_creation(
    const RuntimeLocation& runtime, const std::wstring& user_data_folder,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace skiff::win32::webview2
