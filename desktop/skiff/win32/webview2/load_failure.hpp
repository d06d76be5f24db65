#pragma once
// Connection recovery of a web view: a top-level navigation that fails at the network level and
// ends on the runtime's error page shows the connection page; a render process that exits or
// hangs has the page the user was on loaded again, a browser process that exits has the web view
// created again; a page that keeps dying shows the connection page instead. The rules are the
// core's; this file reports the runtime's events to it and tells the host where to go.
#include <functional>
#include <string>

#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/core/url.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// What the host does on the recovery's answer.
struct RecoveryActions {
  // Loads `address` in the web view.
  std::function<void(const Url& address)> navigate;
  // Creates the web view again in the same host area and loads `address` there; asked from
  // within the runtime's event, so the host does it once the event has returned.
  std::function<void(const Url& address)> recreate;
};

// Reports the web view's ContentLoading, NavigationCompleted and ProcessFailed to the window's
// connection recovery; `opened_at` is the address the web view is navigated to first. Does
// nothing for a window without a connection page. Fails with the first failed subscription's
// result.
Result<void, HRESULT> recover_connection(ICoreWebView2* webview, Runtime& runtime,
                                         const std::string& window, const Url& opened_at,
                                         RecoveryActions actions);

}  // namespace skiff::win32::webview2
