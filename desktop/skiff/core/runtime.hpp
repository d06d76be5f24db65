#pragma once
// The shell's state while it runs: what plug-ins, the application layer and the backends share.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "skiff/core/application.hpp"
#include "skiff/core/bridge/call_dispatch.hpp"
#include "skiff/core/bridge/channel_data.hpp"
#include "skiff/core/bridge/endpoint_calls.hpp"
#include "skiff/core/connection.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/documents.hpp"
#include "skiff/core/event_listeners.hpp"
#include "skiff/core/plugin.hpp"
#include "skiff/core/window.hpp"
#include "skiff/core/worker_pool.hpp"

namespace skiff {

// The event loop as the core reaches it; implemented by the backend.
class LoopProxy {
 public:
  virtual ~LoopProxy() = default;
  // Queues `task` on the loop's thread. Thread-safe.
  virtual void post(std::function<void()> task) = 0;
  // Stops the loop, with exit code 0, once the work it runs now returns (window thread only).
  virtual void request_exit() = 0;
};

class Runtime {
 public:
  // `pages`: the platform whose page conventions the web views use (this build's, but for the
  // test server that serves the Windows page path on Linux).
  Runtime(std::string invoke_key, PluginRegistry& plugins, Application& application,
          const PagePlatform& pages = platform_pages());

  const std::string& invoke_key() const { return invoke_key_; }
  const PagePlatform& pages() const { return pages_; }
  PluginRegistry& plugins() { return plugins_; }
  Application& application() { return application_; }
  WorkerPool& workers() { return workers_; }
  EventListeners& listeners() { return listeners_; }

  // Set by the backend once its loop exists; tasks posted before then go to the loop now.
  void set_loop(LoopProxy* loop);
  // Runs `task` on the window thread, always later and never on the calling thread: before the
  // loop exists the task waits for it. Thread-safe.
  void post_to_main(std::function<void()> task);

  // The document a web view shows now; a call remembers it when it arrives (window thread).
  DocumentRef current_document(const std::string& webview_label) const;
  // Reported by the backend when a web view's document ends: a new document committed
  // (navigation, reload) or the web view is gone (window.close()). The document's event
  // listeners go with it, and replies to its calls that arrive later are dropped.
  void document_ended(const std::string& webview_label);
  // Runs `task` on the window thread if `document` is then still its web view's document, and
  // drops it otherwise. Thread-safe.
  void post_to_document(DocumentRef document, std::function<void()> task);
  // The shell's checks on every page call and the running of the admitted ones.
  const bridge::CallDispatch& calls() const { return calls_; }

  // The calls the call endpoint took lately, so that the message channel runs none of them a
  // second time (window thread only).
  bridge::EndpointCalls& endpoint_calls() { return endpoint_calls_; }

  // The data the shell holds for the page's channels (thread-safe).
  bridge::ChannelData& channel_data() { return channel_data_; }

  // The live windows (window thread only). The runtime owns each window the backend opened
  // until the window is destroyed.
  void add_window(std::unique_ptr<WindowHandle> window);
  WindowHandle* window(const std::string& label) const;
  std::vector<WindowHandle*> windows() const;

  // The connection recovery of a window that has a connection page, else null (window thread).
  ConnectionRecovery* connection_recovery(const std::string& label);

  // Emits an event to the pages of one web view (window thread).
  void emit_to(const std::string& webview_label, const std::string& event,
               const nlohmann::json& payload);
  // The user asked to close the window: emits close-requested and returns whether the shell
  // should close it, which it does only when no page of the window listens to that event.
  bool close_requested(const std::string& label);
  // The platform destroyed the window (the backend reports it from the platform's
  // notification, while the window's web view may still be there). In this order: emits
  // destroyed to the window's pages, removes the window (its document ends), and asks the loop
  // to exit when it was the last one. The window object is deleted when the loop runs again, so
  // the notification that reported it may go on using it. A label that is no live window (one
  // reported twice, or again while its destroyed event runs) changes nothing.
  void window_destroyed(const std::string& label);

 private:
  void request_exit();

  std::string invoke_key_;
  PluginRegistry& plugins_;
  Application& application_;
  const PagePlatform& pages_;
  WorkerPool workers_;
  EventListeners listeners_;
  Documents documents_;
  bridge::CallDispatch calls_;
  bridge::EndpointCalls endpoint_calls_;
  bridge::ChannelData channel_data_;
  std::mutex loop_mutex_;
  LoopProxy* loop_ = nullptr;
  std::vector<std::function<void()>> waiting_for_loop_;
  std::vector<std::unique_ptr<WindowHandle>> windows_;
  std::set<std::string, std::less<>> ending_;  // windows whose destroyed event runs now
  std::map<std::string, ConnectionRecovery, std::less<>> recoveries_;
};

}  // namespace skiff
