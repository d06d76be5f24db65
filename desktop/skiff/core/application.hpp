#pragma once
// The application layer as the shell sees it: its windows, its icon, its local origin and the
// policy for page calls. The shell speaks the page bridge's protocol and hands the application
// each decoded call; the application layer implements the rules (admission check, local origin).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/window.hpp"

namespace skiff {

class Runtime;

// Answers of the app-information commands.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
  std::optional<std::string> bundle_type;
};

class Application {
 public:
  virtual ~Application() = default;

  virtual const std::vector<WindowSpec>& windows() const = 0;
  virtual const Icon& default_icon() const = 0;
  virtual AppInfo app_info() const = 0;

  // The settings object the application gives a plug-in; null when it gives none.
  virtual nlohmann::json plugin_settings(std::string_view /*plugin*/) const { return nullptr; }

  // Called once when the shell starts, before the event loop.
  virtual void attach(Runtime& runtime) = 0;

  // A downloaded file the user asks to open (with the system's default handler) or to see in its
  // folder (selected in the file manager). Called on the window thread; must not block it.
  virtual void open_downloaded_file(const std::string& /*path*/) {}
  virtual void show_downloaded_file(const std::string& /*path*/) {}

  // Whether every document starts with Object.prototype frozen.
  virtual bool freeze_prototype() const { return false; }

  // A request of the web view to the local origin.
  virtual HttpResponse serve_local_origin(const HttpRequest& request,
                                          const WebviewLabel& webview) const = 0;

  // A page's call, as the page bridge decoded it from either transport, from `caller` (window
  // thread). The application decides whether it is admitted and who answers it, and asks
  // `before_run` just before an admitted call runs; `reply` is called at most once, now or later
  // from any thread, or never (a call it drops unanswered).
  virtual void handle_call(CallRequest call, const WebviewLabel& caller, ReplySink reply,
                           BeforeRun before_run) = 0;
};

}  // namespace skiff
