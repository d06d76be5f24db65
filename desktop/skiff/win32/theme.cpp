#include "skiff/win32/theme.hpp"

#include <dwmapi.h>

#include "skiff/win32/registry.hpp"

namespace skiff::win32 {

namespace {

constexpr unsigned long kFirstWindows10Build = 10240;
constexpr unsigned long kFirstAttribute19Build = 17763;
constexpr unsigned long kFirstAttribute20Build = 18986;

constexpr DWORD kDarkModeAttributeBefore20H1 = 19;
constexpr DWORD kDarkModeAttribute = 20;

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// uxtheme exports should-apps-use-dark-mode only by ordinal, and only from build 17763 on; on
// older builds the same ordinal is another function and must not be called.
constexpr WORD kShouldAppsUseDarkModeOrdinal = 132;
using ShouldAppsUseDarkModeFn = BOOL(WINAPI*)();

std::optional<bool> system_prefers_dark(const WindowsVersion& version) {
  if (version.build < kFirstAttribute19Build) return std::nullopt;
  HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!uxtheme) return std::nullopt;
  auto query = reinterpret_cast<ShouldAppsUseDarkModeFn>(reinterpret_cast<void*>(
      GetProcAddress(uxtheme, MAKEINTRESOURCEA(kShouldAppsUseDarkModeOrdinal))));
  if (!query) return std::nullopt;
  return query() != FALSE;
}

bool high_contrast_on() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

DarkTitleBarMethod dark_title_bar_method(const WindowsVersion& version) {
  if (version.major < 10 || version.build < kFirstWindows10Build)
    return DarkTitleBarMethod::unsupported;
  if (version.build < kFirstAttribute19Build) return DarkTitleBarMethod::window_property;
  if (version.build < kFirstAttribute20Build) return DarkTitleBarMethod::dwm_attribute_19;
  return DarkTitleBarMethod::dwm_attribute_20;
}

Theme title_bar_theme(const ThemeSignals& signals) {
  if (signals.high_contrast) return Theme::light;
  bool dark = signals.apps_use_light_theme ? *signals.apps_use_light_theme == 0
                                           : signals.system_prefers_dark.value_or(false);
  return dark ? Theme::dark : Theme::light;
}

ThemeSignals read_theme_signals(const WindowsVersion& version) {
  ThemeSignals signals;
  signals.apps_use_light_theme =
      read_dword(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  if (!signals.apps_use_light_theme) signals.system_prefers_dark = system_prefers_dark(version);
  signals.high_contrast = high_contrast_on();
  return signals;
}

void apply_dark_title_bar(HWND window, DarkTitleBarMethod method) {
  BOOL dark = TRUE;
  switch (method) {
    case DarkTitleBarMethod::unsupported:
      return;
    case DarkTitleBarMethod::window_property:
      SetPropW(window, L"UseImmersiveDarkModeColors", reinterpret_cast<HANDLE>(INT_PTR(dark)));
      return;
    case DarkTitleBarMethod::dwm_attribute_19:
      DwmSetWindowAttribute(window, kDarkModeAttributeBefore20H1, &dark, sizeof dark);
      return;
    case DarkTitleBarMethod::dwm_attribute_20:
      DwmSetWindowAttribute(window, kDarkModeAttribute, &dark, sizeof dark);
      return;
  }
}

Theme set_up_title_bar(HWND window, const std::optional<Theme>& fixed) {
  WindowsVersion version = windows_version();
  DarkTitleBarMethod method = dark_title_bar_method(version);
  if (method == DarkTitleBarMethod::unsupported) return Theme::light;
  Theme theme = fixed ? *fixed : title_bar_theme(read_theme_signals(version));
  if (theme == Theme::dark) apply_dark_title_bar(window, method);
  return theme;
}

}  // namespace skiff::win32
