#pragma once
// Where the replies to a web view's calls go. The runtime's objects (the web view, the endpoint
// requests held open) stay in here, on the window thread; the reply paths the application holds,
// which may be copied and let go on worker threads, carry only a weak reference and a request's
// id. So no runtime object is ever counted or released on another thread, and a reply that comes
// after its web view or its request is gone is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "skiff/core/http.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

class ReplyRoutes : public std::enable_shared_from_this<ReplyRoutes> {
 public:
  // Window thread only, like every member.
  ReplyRoutes(Runtime& runtime, ComPtr<ICoreWebView2Environment> environment,
              ComPtr<ICoreWebView2> webview);

  // Holds an endpoint request open. The returned reply path answers it (on the window thread);
  // when every copy of it is gone unanswered, the request is let go on the window thread.
  std::function<void(HttpResponse)> hold(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                                         ComPtr<ICoreWebView2Deferral> deferral);

  // A reply path that runs scripts in the page (called on the window thread).
  std::function<void(std::string)> script_runner();

 private:
  class Ticket;
  struct Held {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };

  void answer(std::uint64_t id, const HttpResponse& response);
  void let_go(std::uint64_t id);

  Runtime& runtime_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2> webview_;
  std::unordered_map<std::uint64_t, Held> held_;
  std::uint64_t next_id_ = 0;
};

}  // namespace skiff::win32::webview2
