#pragma once
// Where the replies to a web view's calls go. The runtime's objects (the web view, the endpoint
// requests held open) stay in here, on the window thread; the reply paths the application holds,
// which may be copied and let go on worker threads, carry only a weak reference and a request's
// id. So no runtime object is ever counted or released on another thread, and a reply that comes
// after its web view or its request is gone is dropped.
//
// A request taken is always completed by the shell, never let go: a runtime that gets a request
// back without an answer sends it on to the network, invoke key and all, and the network for the
// shell's hosts is whatever listens on the loopback interface.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "skiff/core/documents.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

class ReplyRoutes : public std::enable_shared_from_this<ReplyRoutes> {
 public:
  // Unanswered calls one document may keep open; past that its oldest is completed.
  static constexpr std::size_t kUnansweredPerDocument = 64;

  // Window thread only, like every member.
  ReplyRoutes(Runtime& runtime, std::string webview_label,
              ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2> webview);
  // Completes every request still held: the web view is going.
  ~ReplyRoutes();
  ReplyRoutes(const ReplyRoutes&) = delete;
  ReplyRoutes& operator=(const ReplyRoutes&) = delete;

  // Holds an endpoint request of the web view's current document open. The returned reply path
  // answers it (on the window thread). When every copy of the path is gone unanswered (a call
  // the application leaves unanswered), the request stays open while its document lives, as an
  // unanswered call does for the page, and is completed when the document ends.
  std::function<void(HttpResponse)> hold(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                                         ComPtr<ICoreWebView2Deferral> deferral);

  // The web view's document has ended: its requests still held are completed.
  void document_ended();

  // A reply path that runs scripts in the page (called on the window thread).
  std::function<void(std::string)> script_runner();

 private:
  class Ticket;
  struct Held {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
    DocumentRef document;
    bool unanswered = false;  // no reply path is left
  };

  void answer(std::uint64_t id, const HttpResponse& response);
  void left_unanswered(std::uint64_t id);
  void complete(std::map<std::uint64_t, Held>::iterator held, const HttpResponse& response);
  bool is_current(const DocumentRef& document) const;

  Runtime& runtime_;
  std::string webview_label_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2> webview_;
  std::map<std::uint64_t, Held> held_;  // by id: oldest first
  std::uint64_t next_id_ = 0;
};

}  // namespace skiff::win32::webview2
