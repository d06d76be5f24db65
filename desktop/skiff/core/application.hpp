#pragma once
// The application layer as the shell sees it: its windows, its icon, its local origin and the
// policy for page calls. The shell speaks the page bridge's protocol, checks each call's invoke
// key and runs the admitted calls; the application decides which calls are admitted (its access
// rules) and serves its local origin.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/plugin.hpp"
#include "skiff/core/window.hpp"

namespace skiff {

class Runtime;

// The application's answer on a page call: admitted, with the scopes its plug-in sees (none
// for an application command), or refused with the text the page gets.
struct CallVerdict {
  std::optional<std::string> refusal;
  std::shared_ptr<const CallScopes> scopes;

  static CallVerdict admit(std::shared_ptr<const CallScopes> scopes = nullptr) {
    return {std::nullopt, std::move(scopes)};
  }
  static CallVerdict refuse(std::string text) { return {std::move(text), nullptr}; }
};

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

  // The window list: every window the application describes, in order (the runtime's windows()
  // are the live ones).
  virtual const std::vector<WindowSpec>& window_list() const = 0;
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

  // A page finished loading in a web view of the application's (window thread): work that must
  // stay off the start-up path begins after the first.
  virtual void page_loaded() {}

  // Whether every document starts with Object.prototype frozen.
  virtual bool freeze_prototype() const { return false; }

  // A request of the web view to the local origin.
  virtual HttpResponse serve_local_origin(const HttpRequest& request,
                                          const WebviewLabel& webview) const = 0;

  // Whether a page's call from `caller` may run: asked by the page bridge once the call's invoke
  // key matched (window thread). A refused call gets the refusal's text as its answer.
  virtual CallVerdict admit_call(const CallRequest& call, const WebviewLabel& caller) const = 0;

  // An admitted call of the application's own (a command without "plugin:"), on the window
  // thread: takes it and answers through `invocation.reply`, now or later, or returns false
  // when the application has no such command.
  virtual bool handle_app_command(Invocation& /*invocation*/) { return false; }
};

}  // namespace skiff
