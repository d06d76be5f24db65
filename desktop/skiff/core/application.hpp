#pragma once
// The application layer as the shell sees it: its windows, its icon, and the handlers behind
// the web view's custom schemes and message channel. The shell's backends call these; the
// application layer implements them (admission check, local origin, transports).
#include <functional>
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

  // Scripts to run at the start of every document of this web view, in order.
  virtual std::vector<std::string> document_start_scripts(const WebviewLabel& webview) const = 0;

  // A request of the web view to the local origin.
  virtual HttpResponse serve_local_origin(const HttpRequest& request,
                                          const WebviewLabel& webview) const = 0;

  // A request to the call endpoint; `respond` is called once, possibly later, always on the
  // window thread, or never (a call with a wrong invoke key gets no answer).
  virtual void handle_endpoint_request(HttpRequest request, const WebviewLabel& webview,
                                       std::function<void(HttpResponse)> respond) = 0;

  // A message posted on the web view's message channel by the document at `document_url`;
  // `evaluate` runs a script in that page (called on the window thread, once per reply).
  virtual void handle_channel_message(std::string_view message, const Url& document_url,
                                      const WebviewLabel& webview,
                                      std::function<void(std::string script)> evaluate) = 0;
};

}  // namespace skiff
