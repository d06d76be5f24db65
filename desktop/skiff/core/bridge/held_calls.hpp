#pragma once
// The call-endpoint requests of one web view that the shell holds open until their calls are
// answered. The engine's requests stay in here, on the window thread; the reply paths the
// application holds, which may be copied and let go on worker threads, carry only a weak
// reference and a request's id. So no engine object is ever touched on another thread, and a
// reply that comes after its web view or its request is gone is dropped.
//
// A request taken is always completed by the shell, never let go: an engine that gets a request
// back without an answer may send it on to the network, invoke key and all, or keep it (and its
// body) for as long as the page lives. A call the application leaves unanswered (a wrong invoke
// key) keeps its request open while its document lives, as an unanswered call does for the page;
// past a bound per document the oldest is completed, and the rest when the document ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "skiff/core/documents.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::bridge {

class HeldCalls : public std::enable_shared_from_this<HeldCalls> {
 public:
  // Unanswered calls one document may keep open; past that its oldest is completed.
  static constexpr std::size_t kUnansweredPerDocument = 64;

  // Hands the engine's request its response (window thread).
  using Completion = std::function<void(const HttpResponse&)>;

  // Window thread only, like every member.
  HeldCalls(Runtime& runtime, std::string webview_label);
  // Completes every request still held: the web view is going.
  ~HeldCalls();
  HeldCalls(const HeldCalls&) = delete;
  HeldCalls& operator=(const HeldCalls&) = delete;

  // Holds a request of the web view's current document open. The returned reply path completes
  // it (on the window thread). When every copy of the path is gone unanswered, the request stays
  // open while its document lives, within the bound.
  std::function<void(HttpResponse)> hold(Completion complete);

  // The web view's document has ended: its requests still held are completed.
  void document_ended();

 private:
  class Ticket;
  struct Held {
    Completion complete;
    DocumentRef document;
    bool unanswered = false;  // no reply path is left
  };

  void answer(std::uint64_t id, const HttpResponse& response);
  void left_unanswered(std::uint64_t id);
  void complete(std::map<std::uint64_t, Held>::iterator held, const HttpResponse& response);
  bool is_current(const DocumentRef& document) const;

  Runtime& runtime_;
  std::string webview_label_;
  std::map<std::uint64_t, Held> held_;  // by id: oldest first
  std::uint64_t next_id_ = 0;
};

}  // namespace skiff::bridge
