#include "skiff/win32/webview2/user_language.hpp"

#include <windows.h>

namespace skiff::win32::webview2 {

std::wstring user_ui_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  int length = LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES);
  return length > 1 ? std::wstring(name, std::size_t(length - 1)) : std::wstring();
}

}  // namespace skiff::win32::webview2
