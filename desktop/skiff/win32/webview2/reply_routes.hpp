#pragma once
// Where the replies to a web view's calls go. The runtime's objects (the web view, the endpoint
// requests held open) stay on the window thread: the requests in the core's held calls, which
// hands the application reply paths that carry only a request's id.
//
// A request taken is always completed by the shell, never let go: a runtime that gets a request
// back without an answer sends it on to the network, invoke key and all, and the network for the
// shell's hosts is whatever listens on the loopback interface.
#include <functional>
#include <memory>
#include <string>

#include "skiff/core/bridge/held_calls.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

class ReplyRoutes : public std::enable_shared_from_this<ReplyRoutes> {
 public:
  // Window thread only, like every member.
  ReplyRoutes(Runtime& runtime, std::string webview_label,
              ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2> webview);
  // Completes every request still held: the web view is going.
  ~ReplyRoutes();
  ReplyRoutes(const ReplyRoutes&) = delete;
  ReplyRoutes& operator=(const ReplyRoutes&) = delete;

  // Holds an endpoint request of the web view's current document open (bridge::HeldCalls::hold).
  std::function<void(HttpResponse)> hold(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                                         ComPtr<ICoreWebView2Deferral> deferral);

  // The web view's document has ended: its requests still held are completed.
  void document_ended();

  // A reply path that runs scripts in the page (called on the window thread).
  std::function<void(std::string)> script_runner();

 private:
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2> webview_;
  // Last, so that it goes first and its requests are completed while the web view is there.
  std::shared_ptr<bridge::HeldCalls> held_;
};

}  // namespace skiff::win32::webview2
