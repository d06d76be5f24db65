#pragma once
// The additional browser arguments of a web view, from its window's record.
#include <string>

#include "skiff/core/window.hpp"

namespace skiff::win32::webview2 {

// The record's own arguments alone when it gives some; otherwise the runtime's mini menu, PDF
// interface and SmartScreen check switched off, autoplay allowed, and the record's proxy.
std::string browser_arguments(const WindowSpec& window_spec);

}  // namespace skiff::win32::webview2
