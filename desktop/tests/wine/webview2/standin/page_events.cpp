#include "page_events.hpp"

#include "browser_exit.hpp"
#include "object.hpp"
#include "record.hpp"
#include "scheduler.hpp"

#include <utility>
#include "skiff/win32/webview2/page_event_interfaces.hpp"

namespace standin {

namespace {

class ContentLoadingArgs final : public Object<ICoreWebView2ContentLoadingEventArgs> {
 public:
  ContentLoadingArgs(bool error_page, UINT64 id) : error_page_(error_page), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override {
    *error_page = error_page_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = id_;
    return S_OK;
  }

 private:
  bool answers(REFIID id) const override {
    return IsEqualIID(id, ICoreWebView2ContentLoadingEventArgs::iid);
  }
  bool error_page_;
  UINT64 id_;
};

class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, int status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
    *success = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) override {
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = id_;
    return S_OK;
  }

 private:
  bool success_;
  int status_;
  UINT64 id_;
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

// Every handler added for the event, as the typed handler.
template <class Handler>
std::vector<ComPtr<Handler>> subscribed(const std::vector<ComPtr<IUnknown>>& handlers) {
  std::vector<ComPtr<Handler>> typed;
  for (const auto& handler : handlers) {
    ComPtr<Handler> one;
    handler->QueryInterface(Handler::iid, reinterpret_cast<void**>(one.put()));
    if (one) typed.push_back(one);
  }
  return typed;
}

void raise_process_failed(Page& page, int process, const std::string& name) {
  auto handlers = subscribed<ICoreWebView2ProcessFailedEventHandler>(page.process_failed);
  auto args = ComPtr<ICoreWebView2ProcessFailedEventArgs>::adopt(new ProcessFailedArgs(process));
  ICoreWebView2* sender = page.webview;
  for (const auto& handler : handlers) handler->Invoke(sender, args.get());
  record({{"event", "process_failed"}, {"name", name}});
}

void responds_again(Page& page) {
  page.hung = false;
  record({{"event", "page_responds"}});
  for (const auto& handler : std::exchange(page.held_scripts, {})) {
    handler->Invoke(S_OK, L"null");
  }
}

// The hang's report `report` of `reports`; a page that ended meanwhile hangs no more.
void report_hang(std::shared_ptr<Page> page, int report, int reports, unsigned every_ms,
                 std::string name) {
  if (page->closed) return;
  if (report == reports) {
    responds_again(*page);
    return;
  }
  raise_process_failed(*page, 2, name);
  after(every_ms, [page, report, reports, every_ms, name] {
    report_hang(page, report + 1, reports, every_ms, name);
  });
}

}  // namespace

void play_hang(std::shared_ptr<Page> page, const nlohmann::json& event) {
  page->hung = true;
  report_hang(page, 0, event.at("reports"), event.at("every_ms"), event.value("name", "hangs"));
}

bool play_page_event(Page& page, const std::string& kind, const nlohmann::json& event) {
  std::string name = event.value("name", kind);
  if (kind == "navigation_completed") {
    auto handlers =
        subscribed<ICoreWebView2NavigationCompletedEventHandler>(page.navigation_completed);
    if (handlers.empty()) return false;
    if (event.contains("uri")) {
      page.uri = event.at("uri");
      ++page.navigation_id;
    }
    if (event.value("error_page", false)) play_content_loading(page, true);
    auto args =
        ComPtr<ICoreWebView2NavigationCompletedEventArgs>::adopt(new NavigationCompletedArgs(
            event.value("success", true), event.value("web_error_status", 0), page.navigation_id));
    // The page may end while the handlers run (one of them navigates or closes it).
    ICoreWebView2* sender = page.webview;
    for (const auto& handler : handlers) handler->Invoke(sender, args.get());
    record({{"event", "navigation_completed"}, {"name", name}});
    return true;
  }
  if (kind == "process_failed") {
    auto handlers = subscribed<ICoreWebView2ProcessFailedEventHandler>(page.process_failed);
    if (handlers.empty()) return false;
    const int process = event.value("process_failed_kind", 1);
    if (process == 0) {
      page.browser_exited = true;
      browser_exits(event);
    }
    raise_process_failed(page, process, name);
    return true;
  }
  return false;
}

void play_content_loading(Page& page, bool error_page) {
  auto args = ComPtr<IUnknown>::adopt(new ContentLoadingArgs(error_page, page.navigation_id));
  auto handlers = page.content_loading;
  ICoreWebView2* sender = page.webview;
  for (const auto& handler : handlers) handler->Invoke(sender, args.get());
}

}  // namespace standin
