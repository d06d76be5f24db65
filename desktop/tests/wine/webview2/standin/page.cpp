#include "page.hpp"

#include <shlwapi.h>

#include <fstream>
#include <map>
#include <optional>

#include "devtools.hpp"
#include "object.hpp"
#include "page_events.hpp"
#include "record.hpp"
#include "response.hpp"
#include "scheduler.hpp"

namespace standin {

namespace {

nlohmann::json scripted_events;
bool played = false;
// Navigations so far, in all and to each address, since the script was set.
int navigations = 0;
std::map<std::string, int> visits;

// The script, read from its file once (a working day's is large).
const nlohmann::json& load_script() {
  if (!scripted_events.is_null()) return scripted_events;
  wchar_t path[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"SKIFF_STANDIN_SCRIPT", path, MAX_PATH);
  if (!length || length >= MAX_PATH) {
    scripted_events = nlohmann::json::array();
  } else {
    std::ifstream file(path);
    scripted_events = nlohmann::json::parse(file, nullptr, false);
  }
  return scripted_events;
}

std::string invoke_key(const Page& page) {
  constexpr std::string_view marker = "const invokeKey = ";
  for (const std::string& script : page.scripts) {
    auto at = script.find(marker);
    if (at == std::string::npos) continue;
    auto end = script.find(';', at);
    auto key = nlohmann::json::parse(script.substr(at + marker.size(), end - at - marker.size()),
                                     nullptr, false);
    if (key.is_string()) return key.get<std::string>();
  }
  return {};
}

std::string with_key(std::string text, const std::string& key) {
  constexpr std::string_view placeholder = "{invoke_key}";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), key);
  }
  return text;
}

// ---- Resource requests ----

class HeaderIterator final : public Object<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= headers_.size()) return E_INVALIDARG;
    *name = task_copy(headers_[at_].first);
    *value = task_copy(headers_[at_].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) override {
    if (at_ < headers_.size()) ++at_;
    *has_next = at_ < headers_.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
  std::size_t at_ = 0;
};

class RequestHeaders final : public Object<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR, LPWSTR*) override { return unexpected("GetHeader"); }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR,
                                       ICoreWebView2HttpHeadersCollectionIterator**) override {
    return unexpected("GetHeaders");
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR, BOOL*) override { return unexpected("Contains"); }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return unexpected("SetHeader"); }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return unexpected("RemoveHeader"); }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) override {
    *it = new HeaderIterator(headers_);
    return S_OK;
  }

 private:
  static HRESULT unexpected(const char* name) {
    record({{"unexpected", std::string("ICoreWebView2HttpRequestHeaders::") + name}});
    return E_NOTIMPL;
  }
  std::vector<std::pair<std::string, std::string>> headers_;
};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  Request(std::string uri, std::string method,
          std::vector<std::pair<std::string, std::string>> headers, std::optional<std::string> body)
      : uri_(std::move(uri)),
        method_(std::move(method)),
        headers_(std::move(headers)),
        body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = task_copy(method_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content =
        body_ ? SHCreateMemStream(reinterpret_cast<const BYTE*>(body_->data()), UINT(body_->size()))
              : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new RequestHeaders(headers_);
    return S_OK;
  }

 private:
  std::string uri_, method_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<std::string> body_;
};

// Records the answer to one scripted request once it is final.
struct Exchange {
  std::string name;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  bool deferred = false;
  bool completed = false;
};

void record_answer(const Exchange& exchange) {
  if (!exchange.response) {
    // A request whose handler sets no response goes on to the network.
    record({{"event", "no_response"}, {"name", exchange.name}});
    return;
  }
  // The response object is ours (made by our environment): read it back through the environment.
  nlohmann::json answer = describe_response(exchange.response.get());
  answer["event"] = "response";
  answer["name"] = exchange.name;
  record(std::move(answer));
}

class Deferral final : public Object<ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (exchange_->completed) return E_UNEXPECTED;
    exchange_->completed = true;
    record_answer(*exchange_);
    return S_OK;
  }

 private:
  void last_release() override {
    if (!exchange_->completed) record({{"event", "deferral_released"}, {"name", exchange_->name}});
  }
  std::shared_ptr<Exchange> exchange_;
};

class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceArgs(ComPtr<ICoreWebView2WebResourceRequest> request, std::shared_ptr<Exchange> exchange)
      : request_(std::move(request)), exchange_(std::move(exchange)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    *response = exchange_->response.get();
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    exchange_->response = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    exchange_->deferred = true;
    *deferral = new Deferral(exchange_);
    return S_OK;
  }

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  std::shared_ptr<Exchange> exchange_;
};

void play_resource(Page& page, const nlohmann::json& event, const std::string& key) {
  const std::string uri = normalised_uri(event.at("uri").get<std::string>());
  std::string name = event.at("name");
  if (!raised(page.filters, page.uri, event, uri) || !page.resource_requested) {
    // The runtime fetches it from the network (a "*.localhost" name: from the loopback).
    record({{"event", "not_intercepted"}, {"name", name}});
    return;
  }
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& header : event.value("headers", nlohmann::json::array())) {
    headers.emplace_back(header.at(0).get<std::string>(),
                         with_key(header.at(1).get<std::string>(), key));
  }
  std::optional<std::string> body;
  if (event.contains("body")) body = with_key(event.at("body").get<std::string>(), key);
  auto request = ComPtr<ICoreWebView2WebResourceRequest>::adopt(
      new Request(uri, event.value("method", "GET"), std::move(headers), std::move(body)));
  auto exchange = std::make_shared<Exchange>(Exchange{name});
  auto args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::adopt(
      new ResourceArgs(request, exchange));
  page.resource_requested->Invoke(page.webview, args.get());
  if (!exchange->deferred) record_answer(*exchange);
}

// ---- Messages, new windows, closing ----

class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::string source, nlohmann::json message)
      : source_(std::move(source)), message_(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = task_copy(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    *json = task_copy(message_.dump());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override {
    *message = nullptr;
    if (!message_.is_string()) return E_INVALIDARG;
    *message = task_copy(message_.get<std::string>());
    return S_OK;
  }

 private:
  std::string source_;
  nlohmann::json message_;
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
    record({{"call", "put_NewWindow"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
    *window = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  bool handled() const { return handled_; }

 private:
  std::string uri_;
  bool handled_ = false;
};

class NavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override {
    return unexpected("get_IsUserInitiated");
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override {
    return unexpected("get_IsRedirected");
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return unexpected("get_RequestHeaders");
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  bool cancelled() const { return cancel_; }

 private:
  static HRESULT unexpected(const char* name) {
    record({{"unexpected", std::string("ICoreWebView2NavigationStartingEventArgs::") + name}});
    return E_NOTIMPL;
  }
  std::string uri_;
  BOOL cancel_ = FALSE;
};

// NavigationStarting for `uri`, recorded with whether the host cancelled it.
bool start_navigation(Page& page, const std::string& uri, const std::string& name) {
  bool cancelled = false;
  if (page.navigation_starting) {
    auto* args = new NavigationArgs(uri);
    page.navigation_starting->Invoke(page.webview, args);
    cancelled = args->cancelled();
    args->Release();
  }
  record(
      {{"event", "navigation_starting"}, {"name", name}, {"uri", uri}, {"cancelled", cancelled}});
  return !cancelled;
}

void play_event(Page& page, const nlohmann::json& event) {
  if (page.closed) {
    record({{"event", "page_gone"}, {"name", event.value("name", "")}});
    return;
  }
  std::string kind = event.at("kind");
  std::string name = event.value("name", kind);
  std::string key = invoke_key(page);
  if (kind == "resource") {
    play_resource(page, event, key);
  } else if (kind == "message" && page.message_received) {
    nlohmann::json message = event.at("message");
    if (message.is_string()) message = with_key(message.get<std::string>(), key);
    auto args = ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::adopt(
        new MessageArgs(event.at("source"), message));
    page.message_received->Invoke(page.webview, args.get());
    record({{"event", "message_delivered"}, {"name", name}});
  } else if (kind == "new_window" && page.new_window_requested) {
    auto* args = new NewWindowArgs(event.at("uri"));
    page.new_window_requested->Invoke(page.webview, args);
    record({{"event", "new_window"}, {"name", name}, {"handled", args->handled()}});
    args->Release();
  } else if (kind == "content_loading" && !page.content_loading.empty()) {
    play_content_loading(page, false);
    record({{"event", "content_loading"}, {"name", name}});
  } else if (kind == "load") {
    // A page's own full load (a link, a form): a new document at the address, loaded.
    const std::string uri = event.at("uri");
    if (start_navigation(page, uri, name)) {
      page.uri = uri;
      ++page.navigation_id;
      play_content_loading(page, false);
      play_page_event(page, "navigation_completed", {{"name", name}});
    }
  } else if (kind == "navigation") {
    // A page's own navigation (a link, location.href): the stand-in stays on its page.
    start_navigation(page, event.at("uri"), name);
  } else if (kind == "close_answers") {
    set_close_answers(page, event.at("answers"));
    record({{"event", "close_answers"}, {"name", name}});
  } else if (kind == "close" && page.close_requested) {
    page.close_requested->Invoke(page.webview, nullptr);
    record({{"event", "close_requested"}, {"name", name}});
  } else if (!play_page_event(page, kind, event)) {
    record({{"event", "no_handler"}, {"name", name}});
  }
}

// Plays event `next` once the host dispatches our next message, and posts the one after it only
// then: what the host posted meanwhile (replies through its loop) comes first, as it would
// while a real page goes on.
void play_from(std::shared_ptr<Page> page, std::shared_ptr<const nlohmann::json> events,
               std::size_t next) {
  later([page, events, next] {
    if (next == events->size()) {
      played = true;
      record({{"event", "script_played"}});
      return;
    }
    const nlohmann::json& event = (*events)[next];
    if (event.value("kind", "") == "checkpoint") {
      // The page waits here until told to go on (the endurance run samples the client).
      record({{"event", "checkpoint"}, {"name", event.value("name", "")}});
      when_told([page, events, next] { play_from(page, events, next + 1); });
      return;
    }
    if (event.value("kind", "") == "hangs") {
      play_hang(page, event);
    } else {
      play_event(*page, event);
    }
    play_from(page, events, next + 1);
  });
}

nlohmann::json events_after_navigation_to(const std::string& uri) {
  const nlohmann::json& script = load_script();
  ++navigations;
  if (!script.is_object()) return navigations == 1 ? script : nlohmann::json::array();
  const int visit = ++visits[uri];
  nlohmann::json events = nlohmann::json::array();
  for (const auto& event : script.value(uri, nlohmann::json::array())) {
    if (event.value("visit", visit) == visit) events.push_back(event);
  }
  return events;
}

}  // namespace

void set_script(nlohmann::json script) {
  scripted_events = std::move(script);
  played = false;
  navigations = 0;
  visits.clear();
}

bool script_played() {
  return played;
}

void navigate(std::shared_ptr<Page> page, std::string uri) {
  later([page, uri] {
    if (!start_navigation(*page, uri, "Navigate")) return;
    page->uri = uri;
    ++page->navigation_id;
    play_content_loading(*page, false);
    play_from(page, std::make_shared<const nlohmann::json>(events_after_navigation_to(uri)), 0);
  });
}

}  // namespace standin
