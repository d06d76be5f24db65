#pragma once
// The shell's state while it runs: what plug-ins, the application layer and the backends share.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "skiff/core/application.hpp"
#include "skiff/core/connection.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/documents.hpp"
#include "skiff/core/event_listeners.hpp"
#include "skiff/core/plugin.hpp"
#include "skiff/core/window.hpp"
#include "skiff/core/worker_pool.hpp"

namespace skiff {

// Posts work to the event loop's thread; implemented by the backend. Thread-safe.
class LoopProxy {
 public:
  virtual ~LoopProxy() = default;
  virtual void post(std::function<void()> task) = 0;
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

  // The backend's live windows (window thread only). A removed window's document has ended.
  void add_window(WindowHandle* window);
  void remove_window(const std::string& label);
  WindowHandle* window(const std::string& label) const;
  std::vector<WindowHandle*> windows() const { return windows_; }

  // The connection recovery of a window that has a connection page, else null (window thread).
  ConnectionRecovery* connection_recovery(const std::string& label);

  // Emits an event to the pages of one web view (window thread).
  void emit_to(const std::string& webview_label, const std::string& event,
               const nlohmann::json& payload);
  // The user asked to close the window: emits close-requested and returns whether the shell
  // should close it, which it does only when no page of the window listens to that event.
  bool close_requested(const std::string& label);
  // The window is gone: emits destroyed.
  void window_destroyed(const std::string& label);

 private:
  std::string invoke_key_;
  PluginRegistry& plugins_;
  Application& application_;
  const PagePlatform& pages_;
  WorkerPool workers_;
  EventListeners listeners_;
  Documents documents_;
  std::mutex loop_mutex_;
  LoopProxy* loop_ = nullptr;
  std::vector<std::function<void()>> waiting_for_loop_;
  std::vector<WindowHandle*> windows_;
  std::map<std::string, ConnectionRecovery, std::less<>> recoveries_;
};

}  // namespace skiff
