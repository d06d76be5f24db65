#include "skiff/win32/webview2/host.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/names.hpp"
#include "skiff/win32/webview2/browser_arguments.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/environment_options.hpp"
#include "skiff/win32/webview2/errors.hpp"
#include "skiff/win32/webview2/interfaces.hpp"
#include "skiff/win32/webview2/loader.hpp"
#include "skiff/win32/webview2/message_wait.hpp"
#include "skiff/win32/webview2/profile_folder.hpp"
#include "skiff/win32/webview2/resource_exchange.hpp"
#include "skiff/win32/webview2/text.hpp"
#include "skiff/win32/webview2/user_language.hpp"

namespace skiff::win32::webview2 {

namespace {

constexpr wchar_t kHostWindowClass[] = L"SkiffWebviewHost";
// Posted to the host window when a page asks to close its window: the host area is destroyed
// once the runtime's event has returned.
constexpr UINT kDestroyHostArea = WM_APP + 1;

struct Failure {
  std::string what;
};

template <class T>
using Result = std::variant<T, Failure>;

Failure failed(std::string_view step, HRESULT result) {
  return {std::string(step) + ": " + hresult_text(result)};
}

// The origins of one window's custom schemes: "http://skiff.localhost" and "http://ipc.localhost".
struct SchemeOrigins {
  std::string local;
  std::string endpoint;
};

SchemeOrigins scheme_origins(const WindowSpec& window_spec) {
  return {custom_scheme_origin(names::kAssetScheme, window_spec.use_https_scheme),
          custom_scheme_origin(names::kIpcScheme, window_spec.use_https_scheme)};
}

bool is_under(std::string_view url, std::string_view origin) {
  return url.starts_with(origin) && (url.size() == origin.size() || url[origin.size()] == '/' ||
                                     url[origin.size()] == '?' || url[origin.size()] == '#');
}

EnvironmentSettings environment_settings(const WindowSpec& window_spec,
                                         const SchemeOrigins& origins) {
  std::vector<std::wstring> allowed = {to_wide(origins.local), to_wide(window_spec.url.origin())};
  EnvironmentSettings settings{to_wide(browser_arguments(window_spec)), user_ui_language(), {}};
  for (std::string_view scheme : {names::kAssetScheme, names::kIpcScheme}) {
    settings.custom_schemes.push_back({to_wide(scheme), true, allowed, true});
  }
  return settings;
}

class Host final : public WebviewHost {
 public:
  Host(HWND parent, const WindowSpec& window_spec, Runtime& runtime)
      : parent_(parent),
        runtime_(runtime),
        label_{window_spec.label, window_spec.label},
        origins_(scheme_origins(window_spec)) {}

  ~Host() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    close_controller();
  }

  // Everything up to and including the first navigation.
  std::optional<Failure> start(const std::wstring& profile_folder, const WindowSpec& window_spec) {
    if (auto failure = create_window()) return failure;
    auto environment = create_environment(profile_folder, window_spec);
    if (auto* failure = std::get_if<Failure>(&environment)) return *failure;
    environment_ = std::get<ComPtr<ICoreWebView2Environment>>(environment);
    auto controller = create_controller();
    if (auto* failure = std::get_if<Failure>(&controller)) return *failure;
    controller_ = std::get<ComPtr<ICoreWebView2Controller>>(controller);
    if (HRESULT result = controller_->get_CoreWebView2(webview_.put()); FAILED(result)) {
      return failed("get_CoreWebView2", result);
    }
    fit_controller();
    if (auto failure = apply_settings(window_spec)) return failure;
    if (auto failure = subscribe_events()) return failure;
    if (auto failure = add_document_start_scripts()) return failure;
    if (HRESULT result = webview_->Navigate(to_wide(window_spec.url.serialize()).c_str());
        FAILED(result)) {
      return failed("Navigate", result);
    }
    return std::nullopt;
  }

  void fit_to_parent() override {
    if (!window_) return;
    RECT client{};
    GetClientRect(parent_, &client);
    MoveWindow(window_, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
  }

  void evaluate_script(const std::string& script) override {
    if (!webview_) return;
    webview_->ExecuteScript(to_wide(script).c_str(), nullptr);
  }

  RECT area() const override {
    RECT area{};
    if (!window_) return area;
    GetWindowRect(window_, &area);
    MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&area), 2);
    return area;
  }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host) {
      switch (message) {
        case WM_SIZE:
          host->fit_controller();
          return 0;
        case kDestroyHostArea:
          DestroyWindow(window);
          return 0;
        case WM_DESTROY:
          host->window_ = nullptr;
          host->close_controller();
          host->runtime_.document_ended(host->label_.webview);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, w, l);
  }

  std::optional<Failure> create_window() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.lpszClassName = kHostWindowClass;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return failed("RegisterClassExW", HRESULT_FROM_WIN32(GetLastError()));
    }
    RECT client{};
    GetClientRect(parent_, &client);
    window_ = CreateWindowExW(0, kHostWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                              0, client.right - client.left, client.bottom - client.top, parent_,
                              nullptr, instance, this);
    if (!window_) return failed("CreateWindowExW", HRESULT_FROM_WIN32(GetLastError()));
    return std::nullopt;
  }

  Result<ComPtr<ICoreWebView2Environment>> create_environment(const std::wstring& profile_folder,
                                                              const WindowSpec& window_spec) {
    const auto& runtime = installed_runtime();
    if (!runtime) return Failure{"no runtime"};
    auto options = make_environment_options(environment_settings(window_spec, origins_));
    bool finished = false;
    HRESULT outcome = E_PENDING;
    ComPtr<ICoreWebView2Environment> environment;
    auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Environment* created) {
          outcome = result;
          environment = ComPtr<ICoreWebView2Environment>::share(created);
          finished = true;
          return S_OK;
        });
    if (auto error =
            start_environment_creation(*runtime, profile_folder, options.get(), done.get())) {
      return Failure{*error};
    }
    if (!dispatch_messages_until([&] { return finished; })) return Failure{"the loop stopped"};
    if (FAILED(outcome)) return failed("environment", outcome);
    if (!environment) return Failure{"the runtime gave no environment"};
    return environment;
  }

  Result<ComPtr<ICoreWebView2Controller>> create_controller() {
    bool finished = false;
    HRESULT outcome = E_PENDING;
    ComPtr<ICoreWebView2Controller> controller;
    auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Controller* created) {
          outcome = result;
          controller = ComPtr<ICoreWebView2Controller>::share(created);
          finished = true;
          return S_OK;
        });
    if (HRESULT result = environment_->CreateCoreWebView2Controller(window_, done.get());
        FAILED(result)) {
      return failed("CreateCoreWebView2Controller", result);
    }
    if (!dispatch_messages_until([&] { return finished; })) return Failure{"the loop stopped"};
    if (FAILED(outcome)) return failed("controller", outcome);
    if (!controller) return Failure{"the runtime gave no controller"};
    return controller;
  }

  std::optional<Failure> apply_settings(const WindowSpec& window_spec) {
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT result = webview_->get_Settings(settings.put()); FAILED(result)) {
      return failed("get_Settings", result);
    }
    const bool zoom = window_spec.zoom_hotkeys_enabled;
    struct Put {
      const char* name;
      HRESULT result;
    };
    Put puts[] = {
        {"IsStatusBarEnabled", settings->put_IsStatusBarEnabled(FALSE)},
        {"AreDefaultContextMenusEnabled", settings->put_AreDefaultContextMenusEnabled(TRUE)},
        {"AreDevToolsEnabled",
         settings->put_AreDevToolsEnabled(window_spec.devtools.value_or(false))},
        {"IsScriptEnabled", settings->put_IsScriptEnabled(!window_spec.javascript_disabled)},
        {"IsZoomControlEnabled", settings->put_IsZoomControlEnabled(zoom)},
    };
    for (const Put& put : puts) {
      if (FAILED(put.result)) return failed(put.name, put.result);
    }
    // Later settings live on later interfaces; a runtime older than one of them lacks the
    // setting and keeps its own behaviour there.
    if (auto settings3 = settings.query<ICoreWebView2Settings3>();
        settings3 && window_spec.user_agent) {
      settings3->put_UserAgent(to_wide(*window_spec.user_agent).c_str());
    }
    if (auto settings5 = settings.query<ICoreWebView2Settings5>()) {
      settings5->put_IsPinchZoomEnabled(zoom);
    }
    if (auto settings6 = settings.query<ICoreWebView2Settings6>()) {
      settings6->put_IsSwipeNavigationEnabled(FALSE);
    }
    if (auto settings9 = settings.query<ICoreWebView2Settings9>()) {
      settings9->put_IsNonClientRegionSupportEnabled(TRUE);
    }
    // Dropped files go to the shell's own drag-and-drop handling while it is on.
    if (auto controller4 = controller_.query<ICoreWebView2Controller4>()) {
      controller4->put_AllowExternalDrop(!window_spec.drag_drop_enabled);
    }
    return std::nullopt;
  }

  std::optional<Failure> subscribe_events() {
    EventRegistrationToken token{};
    HRESULT results[] = {
        webview_->add_NewWindowRequested(
            make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                  // No window is ever opened for a page.
                  return args->put_Handled(TRUE);
                })
                .get(),
            &token),
        webview_->add_WindowCloseRequested(
            make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([this](ICoreWebView2*,
                                                                               IUnknown*) {
              if (window_) PostMessageW(window_, kDestroyHostArea, 0, 0);
              return S_OK;
            }).get(),
            &token),
        // No plug-in of this shell vetoes a navigation: every navigation proceeds.
        webview_->add_NavigationStarting(
            make_handler<ICoreWebView2NavigationStartingEventHandler>(
                [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return S_OK; })
                .get(),
            &token),
        // A new document: the one before it has ended, and with it its listeners and calls.
        webview_->add_ContentLoading(
            make_handler<ICoreWebView2ContentLoadingEventHandler>([this](ICoreWebView2*,
                                                                         IUnknown*) {
              runtime_.document_ended(label_.webview);
              return S_OK;
            }).get(),
            &token),
        webview_->add_WebMessageReceived(
            make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                  on_web_message(*args);
                  return S_OK;
                })
                .get(),
            &token),
        webview_->add_WebResourceRequested(
            make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
                [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                  on_resource_request(*args);
                  return S_OK;
                })
                .get(),
            &token),
        webview_->AddWebResourceRequestedFilter(to_wide(origins_.local + "/*").c_str(),
                                                kWebResourceContextAll),
        webview_->AddWebResourceRequestedFilter(to_wide(origins_.endpoint + "/*").c_str(),
                                                kWebResourceContextAll),
    };
    for (HRESULT result : results) {
      if (FAILED(result)) return failed("event subscription", result);
    }
    return std::nullopt;
  }

  std::optional<Failure> add_document_start_scripts() {
    for (const std::string& script : runtime_.application().document_start_scripts(label_)) {
      bool finished = false;
      HRESULT outcome = E_PENDING;
      auto done = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [&](HRESULT result, LPCWSTR) {
            outcome = result;
            finished = true;
            return S_OK;
          });
      if (HRESULT result =
              webview_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), done.get());
          FAILED(result)) {
        return failed("AddScriptToExecuteOnDocumentCreated", result);
      }
      if (!dispatch_messages_until([&] { return finished; })) return Failure{"the loop stopped"};
      if (FAILED(outcome)) return failed("AddScriptToExecuteOnDocumentCreated", outcome);
    }
    return std::nullopt;
  }

  void on_web_message(ICoreWebView2WebMessageReceivedEventArgs& args) {
    CoTaskString source, message;
    if (FAILED(args.get_Source(source.put()))) return;
    auto document_url = Url::parse(to_utf8(source.str()));
    if (!document_url) return;
    // A message that is not a string reaches the decoder as its JSON text and is refused there.
    if (FAILED(args.TryGetWebMessageAsString(message.put())) &&
        FAILED(args.get_WebMessageAsJson(message.put()))) {
      return;
    }
    // Replies may come after the page's window.close() took the web view away: they go nowhere.
    runtime_.application().handle_channel_message(
        to_utf8(message.str()), *document_url, label_,
        [webview = webview_, open = std::weak_ptr<bool>(open_)](std::string script) {
          if (!open.expired()) webview->ExecuteScript(to_wide(script).c_str(), nullptr);
        });
  }

  void on_resource_request(ICoreWebView2WebResourceRequestedEventArgs& args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args.get_Request(request.put())) || !request) return;
    HttpRequest http = read_request(*request);
    if (is_under(http.url, origins_.local)) {
      HttpResponse response = runtime_.application().serve_local_origin(http, label_);
      args.put_Response(make_response(*environment_, response).get());
      return;
    }
    if (!is_under(http.url, origins_.endpoint)) return;
    // The endpoint may answer later (or never, for a wrong invoke key): the deferral keeps the
    // request open until then.
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(args.GetDeferral(deferral.put())) || !deferral) return;
    runtime_.application().handle_endpoint_request(
        std::move(http), label_,
        [environment = environment_,
         pending = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(&args),
         deferral](HttpResponse response) {
          pending->put_Response(make_response(*environment, response).get());
          deferral->Complete();
        });
  }

  void fit_controller() {
    if (!controller_ || !window_) return;
    RECT bounds{};
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
  }

  void close_controller() {
    open_.reset();
    webview_.reset();
    if (auto controller = std::exchange(controller_, nullptr)) controller->Close();
  }

  HWND parent_;
  Runtime& runtime_;
  WebviewLabel label_;
  SchemeOrigins origins_;
  HWND window_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  // Alive while the web view is: replies that outlive it check it.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

}  // namespace

std::variant<std::unique_ptr<WebviewHost>, HostError> create_webview_host(
    HWND parent, const WindowSpec& window_spec, Runtime& runtime) {
  if (!installed_runtime()) return HostError{std::string(kRuntimeMissingError)};
  // The runtime's objects need a single-threaded apartment on this thread.
  if (HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(result)) {
    return HostError{webview_creation_error("CoInitializeEx: " + hresult_text(result))};
  }
  if (window_spec.incognito) {
    return HostError{webview_creation_error("a private web view is not supported")};
  }
  if (window_spec.theme) {
    return HostError{webview_creation_error("a fixed page colour scheme is not supported")};
  }
  auto folder = prepare_profile_folder(runtime.application().app_info().identifier);
  if (auto* error = std::get_if<std::string>(&folder)) return HostError{*error};

  auto host = std::make_unique<Host>(parent, window_spec, runtime);
  if (auto failure = host->start(std::get<std::wstring>(folder), window_spec)) {
    return HostError{webview_creation_error(failure->what)};
  }
  return std::unique_ptr<WebviewHost>(std::move(host));
}

}  // namespace skiff::win32::webview2
