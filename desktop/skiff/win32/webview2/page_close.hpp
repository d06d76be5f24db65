#pragma once
// Closing a window whose page is asked first, on WebView2. Destroying the web view or its host
// skips the page's beforeunload handlers, and the runtime has no call that asks the page as a
// browser does before it closes a tab. Chromium's DevTools protocol, which the runtime lets its
// host speak, has one; the close relies on what the protocol documents:
//   Page.enable  makes the leave-page question show up as the event Page.javascriptDialogOpening
//                (type "beforeunload"), and its answer as Page.javascriptDialogClosed ("result":
//                true for "Leave");
//   Page.close   runs the page's beforeunload handlers; the runtime shows the question if one
//                asks, and a page that may go closes itself, which the runtime reports as
//                WindowCloseRequested.
// The reference page of CallDevToolsProtocolMethod says calls may be processed out of order: the
// Page domain is turned on once, when the web view is made, and the page counts as one that can
// be asked only once that call has completed; until then a close closes at once. With the Page
// domain on, a question that no browser handler shows (Page.javascriptDialogOpening with
// hasBrowserHandler false) waits for Page.handleJavaScriptDialog: the close answers it "Leave",
// so that the window never waits for a question nobody sees.
// Where one of these does not hold on a runtime, the guards close the window anyway: a call
// that fails closes it at once, and so does no answer within kAnswerWithinMs of Page.close's
// completion while no question shows (skiff::PageClose has the rest). One log line says how
// the window went after Page.close: with WindowCloseRequested, or on a guard.
#include <windows.h>

#include <functional>

#include "skiff/core/page_close.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

class DevToolsPageClose {
 public:
  // How long the runtime may take to close a page that does not ask, or to show the question.
  static constexpr UINT kAnswerWithinMs = 2000;

  // `host_window` carries the runtime's answers to the window thread (see on_message);
  // `close_window` destroys the window, never from inside one of the runtime's events.
  DevToolsPageClose(HWND host_window, std::function<void()> close_window)
      : host_window_(host_window), close_window_(std::move(close_window)) {}

  // Listens to the leave-page question of `webview` and turns its Page domain on; again for a
  // web view created anew.
  HRESULT listen(ICoreWebView2& webview);
  // Whether the page can be asked: its Page domain is on.
  bool can_ask() const { return page_domain_on_; }
  // The user asked to close the window. Returns whether to close it now (no page to ask, a
  // second close, a call that failed); otherwise the window closes once the page has gone, or
  // when a guard says so.
  bool requested(ICoreWebView2* webview);
  // The runtime's WindowCloseRequested: whether the window goes with the page, which it does
  // when the close asked the page (else the page closed itself with window.close()).
  bool page_closed();
  // Handles the messages and the timer that the close posts to the host window; false for any
  // other message.
  bool on_message(UINT message, WPARAM wparam);

 private:
  void close_window(const char* how);
  void leave_unshown_question(ICoreWebView2* webview);

  HWND host_window_;
  std::function<void()> close_window_;
  PageClose state_;
  bool page_domain_on_ = false;
  unsigned web_views_ = 0;  // the web views listened to: a late Page.enable of the old one
                            // counts for nothing
};

}  // namespace skiff::win32::webview2
