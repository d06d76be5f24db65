#include "browser.hpp"

#include <memory>
#include <optional>

#include "browser_exit.hpp"
#include "devtools.hpp"
#include "memory_target.hpp"
#include "object.hpp"
#include "page.hpp"
#include "record.hpp"
#include "request_filters.hpp"
#include "response.hpp"
#include "scheduler.hpp"
#include "settings.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/memory_target.hpp"
#include "skiff/win32/webview2/request_filters.hpp"

namespace standin {

namespace {

HRESULT unexpected(const char* method) {
  record({{"unexpected", method}});
  return E_NOTIMPL;
}

#define UNEXPECTED(Interface, Method) return unexpected(#Interface "::" #Method)

// What the runtime answers on a web view whose browser process has exited.
constexpr HRESULT kWebViewGone = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

std::string window_class(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return utf8(name);
}

class WebView final : public Object<ICoreWebView2> {
 public:
  WebView()
      : page_(std::make_shared<Page>()),
        settings_(ComPtr<ICoreWebView2Settings9>::adopt(make_settings())) {
    page_->webview = this;
  }
  std::shared_ptr<Page> page() const { return page_; }

  // ICoreWebView2_19 and ICoreWebView2_22 are tables of their own (memory_target.hpp,
  // request_filters.hpp); every other id as the object lists them.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out && IsEqualIID(id, skiff::win32::webview2::kMemoryTargetInterface)) {
      *out = memory_target_of(this, page_);
      return S_OK;
    }
    if (out && IsEqualIID(id, skiff::win32::webview2::kRequestSourceKindsInterface)) {
      *out = request_source_kinds_of(this, page_);
      return *out ? S_OK : E_NOINTERFACE;
    }
    return Object<ICoreWebView2>::QueryInterface(id, out);
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = nullptr;
    if (page_->browser_exited) return kWebViewGone;
    *uri = task_copy(page_->uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    record({{"call", "Navigate"}, {"uri", utf8(uri)}, {"webview_gone", page_->browser_exited}});
    if (page_->browser_exited) return kWebViewGone;
    navigate(page_, utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override {
    UNEXPECTED(ICoreWebView2, NavigateToString);
  }
  HRESULT STDMETHODCALLTYPE
  add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                         EventRegistrationToken* token) override {
    return subscribe("NavigationStarting", page_->navigation_starting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_NavigationStarting);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override {
    return subscribe("ContentLoading", page_->content_loading, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_ContentLoading);
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_SourceChanged);
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_SourceChanged);
  }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_HistoryChanged);
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_HistoryChanged);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler,
                                                    EventRegistrationToken* token) override {
    return subscribe("NavigationCompleted", page_->navigation_completed, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_NavigationCompleted);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_FrameNavigationStarting);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_FrameNavigationStarting);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown*,
                                                         EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_FrameNavigationCompleted);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_FrameNavigationCompleted);
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_ScriptDialogOpening);
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_ScriptDialogOpening);
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_PermissionRequested);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_PermissionRequested);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(IUnknown* handler,
                                              EventRegistrationToken* token) override {
    return subscribe("ProcessFailed", page_->process_failed, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_ProcessFailed);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    std::string text = utf8(script);
    page_->scripts.push_back(text);
    std::string id = std::to_string(page_->scripts.size());
    record({{"call", "AddScriptToExecuteOnDocumentCreated"}, {"script", text}});
    auto handler =
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(done);
    later([handler, id] {
      record({{"event", "script_added"}, {"id", id}});
      handler->Invoke(S_OK, skiff::to_wide(id).c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
    UNEXPECTED(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated);
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    record({{"call", "ExecuteScript"}, {"script", utf8(script)}});
    if (done) {
      auto handler = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(done);
      if (page_->hung) {
        page_->held_scripts.push_back(handler);
        return S_OK;
      }
      later([handler] { handler->Invoke(S_OK, L"null"); });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CapturePreview(int, IStream*, IUnknown*) override {
    UNEXPECTED(ICoreWebView2, CapturePreview);
  }
  HRESULT STDMETHODCALLTYPE Reload() override { UNEXPECTED(ICoreWebView2, Reload); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override {
    UNEXPECTED(ICoreWebView2, PostWebMessageAsJson);
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override {
    UNEXPECTED(ICoreWebView2, PostWebMessageAsString);
  }
  HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                         EventRegistrationToken* token) override {
    return subscribe("WebMessageReceived", page_->message_received, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_WebMessageReceived);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* done) override {
    return call_devtools_method(page_, utf8(method), parameters ? utf8(parameters) : "", done);
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override {
    UNEXPECTED(ICoreWebView2, get_BrowserProcessId);
  }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override {
    UNEXPECTED(ICoreWebView2, get_CanGoBack);
  }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override {
    UNEXPECTED(ICoreWebView2, get_CanGoForward);
  }
  HRESULT STDMETHODCALLTYPE GoBack() override { UNEXPECTED(ICoreWebView2, GoBack); }
  HRESULT STDMETHODCALLTYPE GoForward() override { UNEXPECTED(ICoreWebView2, GoForward); }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
      LPCWSTR event, ICoreWebView2DevToolsProtocolEventReceiver** receiver) override {
    return devtools_event_receiver(page_, utf8(event), receiver);
  }
  HRESULT STDMETHODCALLTYPE Stop() override { UNEXPECTED(ICoreWebView2, Stop); }
  HRESULT STDMETHODCALLTYPE
  add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                         EventRegistrationToken* token) override {
    return subscribe("NewWindowRequested", page_->new_window_requested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_NewWindowRequested);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_DocumentTitleChanged);
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_DocumentTitleChanged);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override {
    UNEXPECTED(ICoreWebView2, get_DocumentTitle);
  }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override {
    UNEXPECTED(ICoreWebView2, AddHostObjectToScript);
  }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override {
    UNEXPECTED(ICoreWebView2, RemoveHostObjectFromScript);
  }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
    UNEXPECTED(ICoreWebView2, OpenDevToolsWindow);
  }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown*,
                                                                 EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2, add_ContainsFullScreenElementChanged);
  }
  HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_ContainsFullScreenElementChanged);
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override {
    UNEXPECTED(ICoreWebView2, get_ContainsFullScreenElement);
  }
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    return subscribe("WebResourceRequested", page_->resource_requested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_WebResourceRequested);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override {
    record({{"call", "AddWebResourceRequestedFilter"}, {"uri", utf8(uri)}, {"context", context}});
    page_->filters.push_back({utf8(uri), std::nullopt});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR, int) override {
    UNEXPECTED(ICoreWebView2, RemoveWebResourceRequestedFilter);
  }
  HRESULT STDMETHODCALLTYPE
  add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    return subscribe("WindowCloseRequested", page_->close_requested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2, remove_WindowCloseRequested);
  }

 private:
  ~WebView() override {
    page_->webview = nullptr;
    page_->closed = true;
  }
  bool answers(REFIID id) const override { return IsEqualIID(id, ICoreWebView2::iid); }

  template <class Handler>
  HRESULT subscribe(const char* event, ComPtr<Handler>& slot, Handler* handler,
                    EventRegistrationToken* token) {
    record({{"call", std::string("add_") + event}});
    slot = ComPtr<Handler>::share(handler);
    token->value = ++tokens_;
    return S_OK;
  }
  template <class Handler>
  HRESULT subscribe(const char* event, std::vector<ComPtr<Handler>>& slots, Handler* handler,
                    EventRegistrationToken* token) {
    record({{"call", std::string("add_") + event}});
    slots.push_back(ComPtr<Handler>::share(handler));
    token->value = ++tokens_;
    return S_OK;
  }

  std::shared_ptr<Page> page_;
  ComPtr<ICoreWebView2Settings9> settings_;
  __int64 tokens_ = 0;
};

class Controller final : public Object<ICoreWebView2Controller4> {
 public:
  explicit Controller(HWND parent)
      : parent_(parent), webview_(ComPtr<WebView>::adopt(new WebView)) {}

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
    *visible = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    record({{"call", "put_IsVisible"}, {"value", bool(visible)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    bounds_ = bounds;
    record({{"call", "put_Bounds"},
            {"left", bounds.left},
            {"top", bounds.top},
            {"right", bounds.right},
            {"bottom", bounds.bottom}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override {
    UNEXPECTED(ICoreWebView2Controller, get_ZoomFactor);
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override {
    UNEXPECTED(ICoreWebView2Controller, put_ZoomFactor);
  }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller, add_ZoomFactorChanged);
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller, remove_ZoomFactorChanged);
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override {
    UNEXPECTED(ICoreWebView2Controller, SetBoundsAndZoomFactor);
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override {
    UNEXPECTED(ICoreWebView2Controller, MoveFocus);
  }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller, add_MoveFocusRequested);
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller, remove_MoveFocusRequested);
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller, add_GotFocus);
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller, remove_GotFocus);
  }
  HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller, add_LostFocus);
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller, remove_LostFocus);
  }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown*, EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller, add_AcceleratorKeyPressed);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller, remove_AcceleratorKeyPressed);
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
    *parent = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override {
    UNEXPECTED(ICoreWebView2Controller, put_ParentWindow);
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    UNEXPECTED(ICoreWebView2Controller, NotifyParentWindowPositionChanged);
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    record({{"call", "Close"}, {"parent_alive", bool(IsWindow(parent_))}});
    webview_->page()->closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    *webview = webview_.get();
    webview_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(UINT32*) override {
    UNEXPECTED(ICoreWebView2Controller2, get_DefaultBackgroundColor);
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(UINT32) override {
    UNEXPECTED(ICoreWebView2Controller2, put_DefaultBackgroundColor);
  }
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double*) override {
    UNEXPECTED(ICoreWebView2Controller3, get_RasterizationScale);
  }
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double) override {
    UNEXPECTED(ICoreWebView2Controller3, put_RasterizationScale);
  }
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL*) override {
    UNEXPECTED(ICoreWebView2Controller3, get_ShouldDetectMonitorScaleChanges);
  }
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL) override {
    UNEXPECTED(ICoreWebView2Controller3, put_ShouldDetectMonitorScaleChanges);
  }
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(IUnknown*,
                                                          EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Controller3, add_RasterizationScaleChanged);
  }
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Controller3, remove_RasterizationScaleChanged);
  }
  HRESULT STDMETHODCALLTYPE get_BoundsMode(int*) override {
    UNEXPECTED(ICoreWebView2Controller3, get_BoundsMode);
  }
  HRESULT STDMETHODCALLTYPE put_BoundsMode(int) override {
    UNEXPECTED(ICoreWebView2Controller3, put_BoundsMode);
  }
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    record({{"call", "put_AllowExternalDrop"}, {"value", bool(value)}});
    return S_OK;
  }

 private:
  bool answers(REFIID id) const override {
    return is_one_of(id, {ICoreWebView2Controller::iid, ICoreWebView2Controller4::iid});
  }
  HWND parent_;
  RECT bounds_{};
  ComPtr<WebView> webview_;
};

// ICoreWebView2Environment up to Environment5, in the documented order of their methods; the
// stand-in has only the BrowserProcessExited event of those the base does not declare.
struct EnvironmentThroughEnvironment5 : ICoreWebView2Environment {
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown*,
                                                                   EventRegistrationToken*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                                             IUnknown**) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND, IUnknown*) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(IUnknown**) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND, IUnknown**) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
      ICoreWebView2BrowserProcessExitedEventHandler*, EventRegistrationToken*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken) = 0;
};

class Environment final : public Object<EnvironmentThroughEnvironment5> {
 public:
  Environment() { environment_made(); }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    RECT client{};
    GetClientRect(parent, &client);
    HWND top = GetAncestor(parent, GA_ROOT);
    RECT top_client{};
    GetClientRect(top, &top_client);
    record({{"call", "CreateCoreWebView2Controller"},
            {"class", window_class(parent)},
            {"child", (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD) != 0},
            {"width", client.right},
            {"height", client.bottom},
            {"top_width", top_client.right},
            {"top_height", top_client.bottom}});
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(done);
    later([handler, parent] {
      auto controller = ComPtr<ICoreWebView2Controller>::adopt(new Controller(parent));
      record({{"event", "controller_created"}});
      handler->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    *response = make_response(content, status, reason, headers);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override {
    UNEXPECTED(ICoreWebView2Environment, get_BrowserVersionString);
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown*,
                                                           EventRegistrationToken*) override {
    UNEXPECTED(ICoreWebView2Environment, add_NewBrowserVersionAvailable);
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Environment, remove_NewBrowserVersionAvailable);
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                                     IUnknown**) override {
    UNEXPECTED(ICoreWebView2Environment2, CreateWebResourceRequest);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND, IUnknown*) override {
    UNEXPECTED(ICoreWebView2Environment3, CreateCoreWebView2CompositionController);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(IUnknown**) override {
    UNEXPECTED(ICoreWebView2Environment3, CreateCoreWebView2PointerInfo);
  }
  HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND, IUnknown**) override {
    UNEXPECTED(ICoreWebView2Environment4, GetAutomationProviderForWindow);
  }
  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           EventRegistrationToken* token) override {
    add_browser_exit_handler(this, handler);
    token->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken) override {
    UNEXPECTED(ICoreWebView2Environment5, remove_BrowserProcessExited);
  }

 private:
  bool answers(REFIID id) const override {
    return IsEqualIID(id, ICoreWebView2Environment::iid) ||
           (offers_browser_exit_event() && IsEqualIID(id, kBrowserExitInterface));
  }
};

}  // namespace

ICoreWebView2Environment* make_environment() {
  return new Environment;
}

}  // namespace standin
