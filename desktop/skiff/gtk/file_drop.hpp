#pragma once
// Files dragged onto the web view from outside: reported to the pages through the shell's
// drag-drop event instead of being opened by the engine.
#include <webkit2/webkit2.h>

#include <string>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

void report_file_drops(WebKitWebView* webview, Runtime& runtime, std::string webview_label);

}  // namespace skiff::gtk
