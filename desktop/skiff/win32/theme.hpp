#pragma once
// The title bar's dark or light theme. Windows draws title bars light unless a program asks for
// a dark one; the way to ask changed over the Windows 10 builds.
#include <windows.h>

#include <optional>

#include "skiff/core/window.hpp"
#include "skiff/win32/os_version.hpp"

namespace skiff::win32 {

enum class DarkTitleBarMethod {
  unsupported,       // before Windows 10
  window_property,   // "UseImmersiveDarkModeColors", before build 17763
  dwm_attribute_19,  // builds 17763 to 18985
  dwm_attribute_20,  // from build 18986 (DWMWA_USE_IMMERSIVE_DARK_MODE)
};

DarkTitleBarMethod dark_title_bar_method(const WindowsVersion& version);

// What the system says about the user's choice of theme.
struct ThemeSignals {
  std::optional<DWORD> apps_use_light_theme;  // the registry value, when it could be read
  std::optional<bool> system_prefers_dark;    // uxtheme's should-apps-use-dark-mode, if present
  bool high_contrast = false;
};

// Dark when the registry value is 0 (or, without the value, when the system prefers dark), and
// never while high contrast is on.
Theme title_bar_theme(const ThemeSignals& signals);

// Reads the signals from the running system.
ThemeSignals read_theme_signals(const WindowsVersion& version);

// Makes the title bar dark. A new window's title bar is light, so only dark needs applying.
void apply_dark_title_bar(HWND window, DarkTitleBarMethod method);

// Gives a new window's title bar its theme and returns it: the record's own theme where it fixes
// one, else the system's choice; light where the system has no dark title bars.
Theme set_up_title_bar(HWND window, const std::optional<Theme>& fixed);

}  // namespace skiff::win32
