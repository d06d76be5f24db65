#pragma once
// The language the web view's own pages and menus use: the user's default UI language.
#include <string>

namespace skiff::win32::webview2 {

// The locale name of the user's default UI language ("en-US"), neutral names allowed; empty
// when the system cannot name it, which leaves the choice to the runtime.
std::wstring user_ui_language();

}  // namespace skiff::win32::webview2
