#include "devtools.hpp"

#include <utility>
#include <vector>

#include "object.hpp"
#include "record.hpp"
#include "scheduler.hpp"
#include "skiff/win32/webview2/page_close.hpp"

namespace standin {

namespace {

// Longer than the host's time-out for an answer, which must not fire while the question shows.
constexpr unsigned kLateAnswerMs = 3 * DevToolsPageClose::kAnswerWithinMs;

class EventArgs final : public Object<ICoreWebView2DevToolsProtocolEventReceivedEventArgs> {
 public:
  explicit EventArgs(nlohmann::json parameters) : parameters_(std::move(parameters)) {}
  HRESULT STDMETHODCALLTYPE get_ParameterObjectAsJson(LPWSTR* json) override {
    *json = task_copy(parameters_.dump());
    return S_OK;
  }

 private:
  nlohmann::json parameters_;
};

class Receiver final : public Object<ICoreWebView2DevToolsProtocolEventReceiver> {
 public:
  Receiver(std::shared_ptr<Page> page, std::string event)
      : page_(std::move(page)), event_(std::move(event)) {}
  HRESULT STDMETHODCALLTYPE
  add_DevToolsProtocolEventReceived(ICoreWebView2DevToolsProtocolEventReceivedEventHandler* handler,
                                    EventRegistrationToken* token) override {
    record({{"call", "add_DevToolsProtocolEventReceived"}, {"event", event_}});
    page_->devtools_events[event_].push_back(
        ComPtr<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>::share(handler));
    token->value = static_cast<INT64>(page_->devtools_events[event_].size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_DevToolsProtocolEventReceived(EventRegistrationToken) override {
    record({{"unexpected", "ICoreWebView2DevToolsProtocolEventReceiver::remove"}});
    return E_NOTIMPL;
  }

 private:
  std::shared_ptr<Page> page_;
  std::string event_;
};

void raise(Page& page, const std::string& event, nlohmann::json parameters) {
  record({{"event", "devtools_event"}, {"name", event}, {"parameters", parameters}});
  if (!page.page_domain_enabled) return;
  auto args = ComPtr<ICoreWebView2DevToolsProtocolEventReceivedEventArgs>::adopt(
      new EventArgs(std::move(parameters)));
  for (const auto& handler : page.devtools_events[event]) handler->Invoke(page.webview, args.get());
}

void close_itself(Page& page) {
  if (!page.close_requested) return;
  page.close_requested->Invoke(page.webview, nullptr);
  record({{"event", "close_requested"}, {"name", "Page.close"}});
}

void ask(const std::shared_ptr<Page>& page, const std::string& answer) {
  later([page, answer] {
    // Chromium's Page domain: with a DevTools client on it, a dialog that no browser handler
    // shows waits for Page.handleJavaScriptDialog.
    const bool shown = answer != "asks, no browser handler";
    raise(*page, "Page.javascriptDialogOpening",
          {{"url", page->uri},
           {"message", ""},
           {"type", "beforeunload"},
           {"hasBrowserHandler", shown}});
    page->dialog_waits_for_protocol = !shown;
    if (answer == "asks, never answered" || !shown) return;
    const bool leave = answer == "asks, leaves";
    after(leave ? 0 : kLateAnswerMs, [page, leave] {
      raise(*page, "Page.javascriptDialogClosed", {{"result", leave}, {"userInput", ""}});
      if (leave) later([page] { close_itself(*page); });
    });
  });
}

// What the page does once Page.close has been answered.
void answer_close(const std::shared_ptr<Page>& page, const std::string& answer) {
  if (answer == "closes" || answer == "completes late, closes") {
    later([page] { close_itself(*page); });
  } else if (answer.starts_with("asks")) {
    ask(page, answer);
  }
}

// SKIFF_STANDIN_PAGE_ENABLE_DELAY_MS: how long Page.enable takes to complete, as on a runtime
// busy starting.
unsigned page_enable_delay() {
  wchar_t text[32];
  DWORD length = GetEnvironmentVariableW(L"SKIFF_STANDIN_PAGE_ENABLE_DELAY_MS", text, 32);
  return length && length < 32 ? unsigned(wcstoul(text, nullptr, 10)) : 0;
}

// A call as the protocol processes it.
struct Call {
  std::shared_ptr<Page> page;
  std::string method;
  nlohmann::json parameters;
  std::string answer;  // Page.close's
  ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> done;
};

void process(const Call& call) {
  record({{"event", "devtools_call_processed"}, {"method", call.method}});
  Page& page = *call.page;
  if (call.method == "Page.enable") page.page_domain_enabled = true;
  const bool fails = call.answer == "fails";
  auto done = call.done;
  const unsigned delay = call.answer == "completes late, closes" ? kLateAnswerMs
                         : call.method == "Page.enable"          ? page_enable_delay()
                                                                 : 0;
  after(delay, [done, fails] { done->Invoke(fails ? E_FAIL : S_OK, fails ? L"" : L"{}"); });
  if (call.method == "Page.close" && !fails) {
    auto page_ref = call.page;
    auto answer = call.answer;
    after(delay, [page_ref, answer] { answer_close(page_ref, answer); });
  }
  if (call.method == "Page.handleJavaScriptDialog" && page.dialog_waits_for_protocol) {
    page.dialog_waits_for_protocol = false;
    const bool accept = call.parameters.value("accept", false);
    auto page_ref = call.page;
    later([page_ref, accept] {
      raise(*page_ref, "Page.javascriptDialogClosed", {{"result", accept}, {"userInput", ""}});
      if (accept) later([page_ref] { close_itself(*page_ref); });
    });
  }
}

// The calls sent since the host's loop last turned, processed last first.
std::vector<Call> sent_together;

void queue_call(Call call) {
  if (sent_together.empty()) {
    later([] {
      auto calls = std::exchange(sent_together, {});
      for (auto it = calls.rbegin(); it != calls.rend(); ++it) process(*it);
    });
  }
  sent_together.push_back(std::move(call));
}

}  // namespace

HRESULT call_devtools_method(const std::shared_ptr<Page>& page, const std::string& method,
                             const std::string& parameters,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* done) {
  std::string answer = "closes";
  if (method == "Page.close" && !page->close_answers.empty()) {
    answer = page->close_answers.front();
    page->close_answers.pop_front();
  }
  auto parsed = nlohmann::json::parse(parameters.empty() ? "{}" : parameters, nullptr, false);
  record({{"call", "CallDevToolsProtocolMethod"},
          {"method", method},
          {"parameters", parsed},
          {"answer", method == "Page.close" ? answer : ""}});
  if (method == "Page.close" && answer == "refuses") return E_FAIL;
  queue_call({page, method, parsed, method == "Page.close" ? answer : "",
              ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>::share(done)});
  return S_OK;
}

HRESULT devtools_event_receiver(const std::shared_ptr<Page>& page, const std::string& event,
                                ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  record({{"call", "GetDevToolsProtocolEventReceiver"}, {"event", event}});
  *receiver = new Receiver(page, event);
  return S_OK;
}

void set_close_answers(Page& page, const nlohmann::json& answers) {
  page.close_answers.clear();
  for (const auto& answer : answers) page.close_answers.push_back(answer.get<std::string>());
}

}  // namespace standin
