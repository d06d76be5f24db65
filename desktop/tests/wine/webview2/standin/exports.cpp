// The stand-in runtime library: the runtime's own (undocumented) export that our loader calls, and
// what tests in the same process ask of it.
#include <windows.h>

#include <string>
#include <utility>

#include "browser.hpp"
#include "browser_exit.hpp"
#include "object.hpp"
#include "page.hpp"
#include "record.hpp"
#include "scheduler.hpp"

using namespace skiff::win32::webview2;

namespace {

HRESULT next_environment_failure = S_OK;

// Milliseconds by which SKIFF_STANDIN_ENVIRONMENT_DELAY_MS delays the next environment creation;
// 0 when it is not set. A list ("0,3600000") gives one value per creation, the last one for
// every creation after.
UINT environment_delay() {
  static int creations = 0;
  wchar_t text[64];
  DWORD length = GetEnvironmentVariableW(L"SKIFF_STANDIN_ENVIRONMENT_DELAY_MS", text, 64);
  if (!length || length >= 64) return 0;
  const wchar_t* value = text;
  for (int i = 0; i < creations; ++i) {
    const wchar_t* comma = wcschr(value, L',');
    if (!comma) break;
    value = comma + 1;
  }
  ++creations;
  return UINT(wcstoul(value, nullptr, 10));
}

nlohmann::json read_options(IUnknown* unknown) {
  nlohmann::json options = nlohmann::json::object();
  ComPtr<IUnknown> any = ComPtr<IUnknown>::share(unknown);
  auto base = any.query<ICoreWebView2EnvironmentOptions>();
  if (!base) return options;
  CoTaskString arguments, language, target;
  BOOL single_sign_on = TRUE;
  base->get_AdditionalBrowserArguments(arguments.put());
  base->get_Language(language.put());
  base->get_TargetCompatibleBrowserVersion(target.put());
  base->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on);
  options["additional_browser_arguments"] = standin::utf8(arguments.str().c_str());
  options["language"] = standin::utf8(language.str().c_str());
  options["target_compatible_browser_version"] = standin::utf8(target.str().c_str());
  options["single_sign_on"] = bool(single_sign_on);
  nlohmann::json schemes = nlohmann::json::array();
  if (auto schemes_options = any.query<ICoreWebView2EnvironmentOptions4>()) {
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    schemes_options->GetCustomSchemeRegistrations(&count, &list);
    for (UINT32 i = 0; i < count; ++i) {
      auto scheme = ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(list[i]);
      CoTaskString name;
      BOOL secure = FALSE, authority = FALSE;
      UINT32 origin_count = 0;
      LPWSTR* origins = nullptr;
      scheme->get_SchemeName(name.put());
      scheme->get_TreatAsSecure(&secure);
      scheme->get_HasAuthorityComponent(&authority);
      scheme->GetAllowedOrigins(&origin_count, &origins);
      nlohmann::json allowed = nlohmann::json::array();
      for (UINT32 o = 0; o < origin_count; ++o) {
        allowed.push_back(standin::utf8(origins[o]));
        CoTaskMemFree(origins[o]);
      }
      CoTaskMemFree(origins);
      schemes.push_back({{"name", standin::utf8(name.str().c_str())},
                         {"treat_as_secure", bool(secure)},
                         {"has_authority_component", bool(authority)},
                         {"allowed_origins", allowed}});
    }
    CoTaskMemFree(list);
  }
  options["custom_schemes"] = schemes;
  return options;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  APTTYPE apartment{};
  APTTYPEQUALIFIER qualifier{};
  bool single_threaded = SUCCEEDED(CoGetApartmentType(&apartment, &qualifier)) &&
                         (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);
  standin::record({{"call", "CreateWebViewEnvironmentWithOptionsInternal"},
                   {"check_running_instance", check_running_instance},
                   {"runtime_type", runtime_type},
                   {"user_data_folder", standin::utf8(user_data_folder)},
                   {"options", read_options(options)},
                   {"single_threaded_apartment", single_threaded}});
  if (!done) return E_POINTER;
  standin::set_window_thread();
  auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
  static int creations = 0;
  HRESULT outcome = std::exchange(next_environment_failure, S_OK);
  if (SUCCEEDED(outcome)) outcome = standin::creation_outcome(++creations);
  auto complete = [handler, outcome] {
    if (FAILED(outcome)) {
      standin::record({{"event", "environment_failed"}});
      handler->Invoke(outcome, nullptr);
      return;
    }
    auto environment = ComPtr<ICoreWebView2Environment>::adopt(standin::make_environment());
    standin::record({{"event", "environment_created"}});
    handler->Invoke(S_OK, environment.get());
  };
  if (UINT delay = environment_delay()) {
    // As a first start of the real runtime, which can take seconds.
    standin::record({{"event", "environment_delayed"}, {"milliseconds", delay}});
    standin::after(delay, complete);
  } else {
    standin::later(complete);
  }
  return S_OK;
}

// The next environment creation completes with `failure`, as a runtime that cannot start does.
extern "C" __declspec(dllexport) void standin_fail_next_environment(HRESULT failure) {
  next_environment_failure = failure;
}

extern "C" __declspec(dllexport) const char* standin_record() {
  static std::string text;
  text = standin::record_text();
  return text.c_str();
}

extern "C" __declspec(dllexport) void standin_set_script(const char* script) {
  standin::set_script(nlohmann::json::parse(script));
}

extern "C" __declspec(dllexport) int standin_script_played() {
  return standin::script_played();
}
