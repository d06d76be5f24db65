#pragma once
// Finds the installed WebView2 runtime the way the runtime's own loader documents it: a browser
// folder given by environment variable or policy wins; otherwise the Evergreen runtime and the
// browser's preview channels are looked up in the update service's client keys, per machine
// first, then per user. Either way, a folder counts only while it holds the runtime's library.
#include <optional>
#include <string>
#include <string_view>

namespace skiff::win32::webview2 {

enum class RegistryScope {
  machine_32,  // HKLM through the 32-bit view (WOW6432Node on 64-bit Windows)
  machine_64,  // HKLM through the 64-bit view
  user,        // HKCU
};

// What the probe reads from the system. The loader's implementation reads the real registry
// and environment; tests give a table.
class ProbeSource {
 public:
  virtual ~ProbeSource() = default;
  virtual std::optional<std::wstring> environment(std::wstring_view name) const = 0;
  // A string value (a DWORD value is given in decimal); nothing when absent.
  virtual std::optional<std::wstring> registry_value(RegistryScope scope, std::wstring_view key,
                                                     std::wstring_view value) const = 0;
  virtual bool file_exists(const std::wstring& path) const = 0;
  // The running program's file name ("corvanta-erp.exe") and folder: policies name programs by
  // file name, and a relative browser folder is relative to the program's folder.
  virtual std::wstring executable_name() const = 0;
  virtual std::wstring executable_folder() const = 0;
};

enum class RuntimeKind {
  installed,     // found in the update service's client keys
  given_folder,  // a browser folder named by environment variable or policy
};

struct RuntimeLocation {
  RuntimeKind kind = RuntimeKind::installed;
  // The folder that holds the runtime's files (msedgewebview2.exe, EBWebView\...).
  std::wstring browser_folder;
  std::wstring version;  // "pv" of the client key; empty for a given folder
};

// Client keys of the update service, most stable first: the WebView2 Runtime, then the
// browser's Beta, Dev and Canary channels.
inline constexpr std::wstring_view kEvergreenClientId = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Policy key whose values (named by program file name or "*") override loader settings.
inline constexpr std::wstring_view kPolicyKey = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";

// A loader setting overridden by environment variable or policy: the variable first, then the
// machine's policy, then the user's, each for this program's file name before "*".
std::optional<std::wstring> loader_override(const ProbeSource& source,
                                            std::wstring_view environment_variable,
                                            std::wstring_view policy_name);

// A version value counts when it is present, not empty and not "0.0.0.0".
bool is_installed_version(std::wstring_view version);

std::optional<RuntimeLocation> find_runtime(const ProbeSource& source);

// The runtime's embedded browser library for x64 inside a browser folder.
std::wstring embedded_browser_library(const std::wstring& browser_folder);

}  // namespace skiff::win32::webview2
