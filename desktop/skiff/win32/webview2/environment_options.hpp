#pragma once
// Our environment options object: what the runtime reads when it creates the environment.
#include <string>
#include <vector>

#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

struct CustomScheme {
  std::wstring name;
  bool treat_as_secure = true;
  std::vector<std::wstring> allowed_origins;
  bool has_authority_component = true;
};

struct EnvironmentSettings {
  std::wstring additional_browser_arguments;
  std::wstring language;
  std::vector<CustomScheme> custom_schemes;
};

// The browser version our declarations need at least (the runtime that added the last settings
// interface we use); the runtime reads it as the options' target compatible version.
inline constexpr wchar_t kTargetCompatibleBrowserVersion[] = L"123.0.2420.47";

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const EnvironmentSettings& settings);

}  // namespace skiff::win32::webview2
