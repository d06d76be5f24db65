#include "page_events.hpp"

#include "object.hpp"
#include "record.hpp"
#include "skiff/win32/webview2/page_events.hpp"

namespace standin {

namespace {

class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, int status) : success_(success), status_(status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
    *success = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) override {
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }

 private:
  bool success_;
  int status_;
};

class ProcessFailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  int kind_;
};

template <class Handler>
ComPtr<Handler> subscribed(const ComPtr<IUnknown>& handler) {
  ComPtr<Handler> typed;
  if (handler) handler->QueryInterface(Handler::iid, reinterpret_cast<void**>(typed.put()));
  return typed;
}

}  // namespace

bool play_page_event(Page& page, const std::string& kind, const nlohmann::json& event) {
  std::string name = event.value("name", kind);
  if (kind == "navigation_completed") {
    if (event.contains("uri")) page.uri = event.at("uri");
    auto handler =
        subscribed<ICoreWebView2NavigationCompletedEventHandler>(page.navigation_completed);
    if (!handler) return false;
    auto args =
        ComPtr<ICoreWebView2NavigationCompletedEventArgs>::adopt(new NavigationCompletedArgs(
            event.value("success", true), event.value("web_error_status", 0)));
    handler->Invoke(page.webview, args.get());
    record({{"event", "navigation_completed"}, {"name", name}});
    return true;
  }
  if (kind == "process_failed") {
    auto handler = subscribed<ICoreWebView2ProcessFailedEventHandler>(page.process_failed);
    if (!handler) return false;
    auto args = ComPtr<ICoreWebView2ProcessFailedEventArgs>::adopt(
        new ProcessFailedArgs(event.value("process_failed_kind", 1)));
    handler->Invoke(page.webview, args.get());
    record({{"event", "process_failed"}, {"name", name}});
    return true;
  }
  return false;
}

}  // namespace standin
