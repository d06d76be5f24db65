#include "skiff/win32/webview2/runtime_probe.hpp"

#include <algorithm>
#include <array>

namespace skiff::win32::webview2 {

namespace {

constexpr std::array<std::wstring_view, 4> kChannelsMostStableFirst = {
    kEvergreenClientId,
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // Beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // Dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // Canary
};

// Per machine first (the 32-bit view is where the update service writes on 64-bit Windows),
// then per user.
constexpr std::array<RegistryScope, 3> kScopesInOrder = {
    RegistryScope::machine_32, RegistryScope::machine_64, RegistryScope::user};

std::wstring client_key(RegistryScope scope, std::wstring_view client_id) {
  std::wstring key = scope == RegistryScope::user ? L"Software" : L"SOFTWARE";
  key += L"\\Microsoft\\EdgeUpdate\\Clients\\";
  key += client_id;
  return key;
}

bool is_absolute(std::wstring_view path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.starts_with(L"\\\\");
}

std::wstring join(std::wstring folder, std::wstring_view name) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  folder += name;
  return folder;
}

std::optional<RuntimeLocation> find_given_folder(const ProbeSource& source) {
  auto folder =
      loader_override(source, L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder");
  if (!folder || folder->empty()) return std::nullopt;
  std::wstring absolute =
      is_absolute(*folder) ? *folder : join(source.executable_folder(), *folder);
  // A named folder is used alone: without the runtime's library in it there is no runtime.
  if (!source.file_exists(embedded_browser_library(absolute))) return std::nullopt;
  return RuntimeLocation{RuntimeKind::given_folder, std::move(absolute), {}};
}

std::optional<RuntimeLocation> find_in_client_key(const ProbeSource& source, RegistryScope scope,
                                                  std::wstring_view client_id) {
  std::wstring key = client_key(scope, client_id);
  auto version = source.registry_value(scope, key, L"pv");
  if (!version || !is_installed_version(*version)) return std::nullopt;
  // An entry outlives its runtime (an uninstall can leave it behind): only an entry whose
  // folder still holds the runtime's library is a runtime.
  auto location = source.registry_value(scope, key, L"location");
  if (!location || location->empty()) return std::nullopt;
  std::wstring folder = join(*location, *version);
  if (!source.file_exists(embedded_browser_library(folder))) return std::nullopt;
  return RuntimeLocation{RuntimeKind::installed, std::move(folder), *version};
}

bool prefers_least_stable(const ProbeSource& source) {
  auto preference =
      loader_override(source, L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"ReleaseChannelPreference");
  return preference && *preference == L"1";
}

}  // namespace

std::optional<std::wstring> loader_override(const ProbeSource& source,
                                            std::wstring_view environment_variable,
                                            std::wstring_view policy_name) {
  if (auto value = source.environment(environment_variable); value && !value->empty()) {
    return value;
  }
  std::wstring key = std::wstring(kPolicyKey) + std::wstring(policy_name);
  for (RegistryScope scope : {RegistryScope::machine_64, RegistryScope::user}) {
    for (const std::wstring& name : {source.executable_name(), std::wstring(L"*")}) {
      if (auto value = source.registry_value(scope, key, name); value && !value->empty()) {
        return value;
      }
    }
  }
  return std::nullopt;
}

bool is_installed_version(std::wstring_view version) {
  return !version.empty() && version != L"0.0.0.0";
}

std::optional<RuntimeLocation> find_runtime(const ProbeSource& source) {
  if (loader_override(source, L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder")) {
    return find_given_folder(source);
  }
  std::array channels = kChannelsMostStableFirst;
  if (prefers_least_stable(source)) std::reverse(channels.begin(), channels.end());
  for (std::wstring_view channel : channels) {
    for (RegistryScope scope : kScopesInOrder) {
      if (auto found = find_in_client_key(source, scope, channel)) return found;
    }
  }
  return std::nullopt;
}

std::wstring embedded_browser_library(const std::wstring& browser_folder) {
  return join(browser_folder, L"EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

}  // namespace skiff::win32::webview2
