#include "skiff/win32/webview2/loader.hpp"

#include <windows.h>

#include <string>

#include "skiff/core/os_error.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/errors.hpp"

namespace skiff::win32::webview2 {

namespace {

class SystemProbeSource final : public ProbeSource {
 public:
  std::optional<std::wstring> environment(std::wstring_view name) const override {
    std::wstring variable(name);
    DWORD size = GetEnvironmentVariableW(variable.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD written = GetEnvironmentVariableW(variable.c_str(), value.data(), size);
    if (written == 0 || written >= size) return std::nullopt;
    value.resize(written);
    return value;
  }

  std::optional<std::wstring> registry_value(RegistryScope scope, std::wstring_view key,
                                             std::wstring_view value) const override {
    HKEY root = scope == RegistryScope::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    DWORD view = scope == RegistryScope::machine_32   ? RRF_SUBKEY_WOW6432KEY
                 : scope == RegistryScope::machine_64 ? RRF_SUBKEY_WOW6464KEY
                                                      : 0;
    std::wstring key_text(key), value_name(value);
    DWORD type = 0;
    DWORD bytes = 0;
    DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_DWORD | view;
    if (RegGetValueW(root, key_text.c_str(), value_name.c_str(), flags, &type, nullptr, &bytes) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    if (type == REG_DWORD) {
      DWORD number = 0;
      bytes = sizeof number;
      if (RegGetValueW(root, key_text.c_str(), value_name.c_str(), flags, &type, &number, &bytes) !=
          ERROR_SUCCESS) {
        return std::nullopt;
      }
      return std::to_wstring(number);
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(root, key_text.c_str(), value_name.c_str(), flags, &type, text.data(),
                     &bytes) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
  }

  bool file_exists(const std::wstring& path) const override {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::wstring executable_name() const override {
    std::wstring path = executable_path();
    return path.substr(path.find_last_of(L"\\/") + 1);
  }

  std::wstring executable_folder() const override {
    std::wstring path = executable_path();
    auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  }

 private:
  static std::wstring executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        return path;
      }
      path.resize(path.size() * 2);
    }
  }
};

// runtimeType of the entry point: 0 for an installed (Evergreen or channel) runtime, 1 for a
// runtime in a folder of its own.
int runtime_type(RuntimeKind kind) {
  return kind == RuntimeKind::given_folder ? 1 : 0;
}

}  // namespace

const ProbeSource& system_probe_source() {
  static const SystemProbeSource source;
  return source;
}

const std::optional<RuntimeLocation>& installed_runtime() {
  static const std::optional<RuntimeLocation> answer = find_runtime(system_probe_source());
  return answer;
}

Result<> start_environment_creation(
    const RuntimeLocation& runtime, const std::wstring& user_data_folder,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  std::wstring library_path = embedded_browser_library(runtime.browser_folder);
  HMODULE library = LoadLibraryW(library_path.c_str());
  if (!library) return Failure{last_os_error_text()};
  auto create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternal>(
      reinterpret_cast<void*>(GetProcAddress(library, kCreateEnvironmentExport)));
  if (!create) return Failure{last_os_error_text()};

  const ProbeSource& source = system_probe_source();
  std::wstring folder = loader_override(source, L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder")
                            .value_or(user_data_folder);
  if (auto arguments = loader_override(source, L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
                                       L"AdditionalBrowserArguments")) {
    options->put_AdditionalBrowserArguments(arguments->c_str());
  }
  HRESULT result = create(true, runtime_type(runtime.kind), folder.c_str(), options, done);
  if (FAILED(result)) return Failure{hresult_text(result)};
  return {};
}

}  // namespace skiff::win32::webview2
