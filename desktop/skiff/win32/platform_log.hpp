#pragma once
// The start lines of the system and the web view runtime.
#include <optional>

#include "skiff/win32/webview2/runtime_probe.hpp"

namespace skiff::win32 {

void log_platform(const std::optional<webview2::RuntimeLocation>& runtime);

}  // namespace skiff::win32
