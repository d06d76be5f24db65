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
// Where one of these does not hold on a runtime, the guards close the window anyway: a call
// that fails closes it at once, and so does no answer within kAnswerWithinMs while no question
// shows (skiff::PageClose has the rest).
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

  // Listens to the leave-page question of `webview`; again for a web view created anew.
  HRESULT listen(ICoreWebView2& webview);
  // The user asked to close the window. Returns whether to close it now (no page to ask, a
  // second close, a call that failed); otherwise the window closes once the page has gone, or
  // when a guard says so.
  bool requested(ICoreWebView2* webview);
  // The runtime's WindowCloseRequested: whether the window goes with the page, which it does
  // when the close asked the page (else the page closed itself with window.close()).
  bool page_closed() { return state_.page_closed(); }
  // Handles the messages and the timer that the close posts to the host window; false for any
  // other message.
  bool on_message(UINT message, WPARAM wparam);

 private:
  void close_window();

  HWND host_window_;
  std::function<void()> close_window_;
  PageClose state_;
};

}  // namespace skiff::win32::webview2
