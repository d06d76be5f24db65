#include "skiff/win32/webview2/page_close.hpp"

#include <nlohmann/json.hpp>

#include <string>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/errors.hpp"

namespace skiff::win32::webview2 {

namespace {

// Posted to the host window (beside the host's own WM_APP + 1 and + 2): the runtime's answers
// reach the close on the window thread, after the runtime's event has returned.
constexpr UINT kCallFailed = WM_APP + 3;
constexpr UINT kQuestionShown = WM_APP + 4;
constexpr UINT kQuestionAnswered = WM_APP + 5;  // wparam: whether the user chose "Leave"
// WM_APP + 6 is the host's.
constexpr UINT kPageDomainOn = WM_APP + 7;   // wparam: the web view's number
constexpr UINT kCloseCallDone = WM_APP + 8;  // Page.close completed
constexpr UINT_PTR kAnswerTimer = 0x5C1F;

nlohmann::json event_parameters(ICoreWebView2DevToolsProtocolEventReceivedEventArgs& args) {
  CoTaskString json;
  if (FAILED(args.get_ParameterObjectAsJson(json.put()))) return nullptr;
  return nlohmann::json::parse(to_utf8(json.str()), nullptr, false);
}

using OnEvent = std::function<void(ICoreWebView2* webview, const nlohmann::json& parameters)>;

HRESULT receive(ICoreWebView2& webview, const wchar_t* event, OnEvent on_event) {
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
  if (HRESULT result = webview.GetDevToolsProtocolEventReceiver(event, receiver.put());
      FAILED(result) || !receiver) {
    return FAILED(result) ? result : E_NOINTERFACE;
  }
  EventRegistrationToken token{};
  return receiver->add_DevToolsProtocolEventReceived(
      make_handler<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
          [on_event](ICoreWebView2* webview,
                     ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args) {
            if (args) on_event(webview, event_parameters(*args));
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace

HRESULT DevToolsPageClose::listen(ICoreWebView2& webview) {
  HWND window = host_window_;
  page_domain_on_ = false;
  const unsigned number = ++web_views_;
  if (HRESULT result =
          receive(webview, L"Page.javascriptDialogOpening",
                  [this, window](ICoreWebView2* sender, const nlohmann::json& parameters) {
                    if (!parameters.is_object() || parameters.value("type", "") != "beforeunload")
                      return;
                    if (parameters.value("hasBrowserHandler", true)) {
                      PostMessageW(window, kQuestionShown, 0, 0);
                    } else {
                      leave_unshown_question(sender);
                    }
                  });
      FAILED(result)) {
    return result;
  }
  if (HRESULT result = receive(webview, L"Page.javascriptDialogClosed",
                               [window](ICoreWebView2*, const nlohmann::json& parameters) {
                                 bool leave =
                                     parameters.is_object() && parameters.value("result", false);
                                 PostMessageW(window, kQuestionAnswered, leave, 0);
                               });
      FAILED(result)) {
    return result;
  }
  auto enabled = make_handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      [window, number](HRESULT result, LPCWSTR) {
        if (SUCCEEDED(result)) {
          PostMessageW(window, kPageDomainOn, number, 0);
        } else {
          log::warn("closing", "Page.enable failed (" + hresult_text(result) +
                                   "): the window closes without asking the page");
        }
        return S_OK;
      });
  return webview.CallDevToolsProtocolMethod(L"Page.enable", L"{}", enabled.get());
}

// Nothing shows the question and the page waits for the protocol's answer: the user asked to
// close, so the page is left. A question of another navigation is not the close's to answer.
void DevToolsPageClose::leave_unshown_question(ICoreWebView2* webview) {
  if (!webview || !state_.asking()) return;
  HWND window = host_window_;
  auto failed = make_handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      [window](HRESULT result, LPCWSTR) {
        if (FAILED(result)) PostMessageW(window, kCallFailed, 0, 0);
        return S_OK;
      });
  if (FAILED(webview->CallDevToolsProtocolMethod(L"Page.handleJavaScriptDialog",
                                                 L"{\"accept\":true}", failed.get()))) {
    PostMessageW(window, kCallFailed, 0, 0);
  }
}

bool DevToolsPageClose::requested(ICoreWebView2* webview) {
  if (!webview || !page_domain_on_) return true;
  if (state_.requested() == PageClose::Next::close_window) {
    log::info("closing", "the window closed after Page.close: closed again before the answer");
    return true;
  }
  HWND window = host_window_;
  auto done = make_handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      [window](HRESULT result, LPCWSTR) {
        PostMessageW(window, FAILED(result) ? kCallFailed : kCloseCallDone, 0, 0);
        return S_OK;
      });
  if (FAILED(webview->CallDevToolsProtocolMethod(L"Page.close", L"{}", done.get()))) {
    log::info("closing", "the window closed: Page.close was refused");
    return true;
  }
  return false;
}

bool DevToolsPageClose::page_closed() {
  const bool asked = state_.page_closed();
  if (asked) {
    KillTimer(host_window_, kAnswerTimer);
    log::info("closing", "the window closed after Page.close: WindowCloseRequested came");
  }
  return asked;
}

bool DevToolsPageClose::on_message(UINT message, WPARAM wparam) {
  switch (message) {
    case kPageDomainOn:
      if (wparam == web_views_) page_domain_on_ = true;
      return true;
    case kCloseCallDone:
      // The runtime has the close: from now on it has kAnswerWithinMs to close the page.
      if (state_.asking()) SetTimer(host_window_, kAnswerTimer, kAnswerWithinMs, nullptr);
      return true;
    case kCallFailed:
      if (state_.asking()) close_window("a DevTools protocol call failed");
      return true;
    case kQuestionShown:
      state_.question_shown();
      return true;
    case kQuestionAnswered:
      state_.answered(wparam != 0);
      // After "Leave" the page closes itself; a runtime that does not say so is overdue.
      if (state_.asking()) SetTimer(host_window_, kAnswerTimer, kAnswerWithinMs, nullptr);
      return true;
    case WM_TIMER:
      if (wparam != kAnswerTimer) return false;
      KillTimer(host_window_, kAnswerTimer);
      if (state_.overdue()) close_window("no WindowCloseRequested within 2 s, the guard fired");
      return true;
    default:
      return false;
  }
}

void DevToolsPageClose::close_window(const char* how) {
  KillTimer(host_window_, kAnswerTimer);
  log::info("closing", std::string("the window closed after Page.close: ") + how);
  close_window_();
}

}  // namespace skiff::win32::webview2
