#pragma once
// The shell's settings of a new web view, as its window asks for them.
#include "skiff/core/result.hpp"
#include "skiff/core/window.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// Fails with the setting that the runtime refused and its error ("IsScriptEnabled: ...").
Result<> apply_webview_settings(ICoreWebView2& webview, ICoreWebView2Controller& controller,
                                const WindowSpec& window_spec);

}  // namespace skiff::win32::webview2
