#pragma once
// The shell's checks on every page call, whichever transport brought it: the invoke key, the
// application's admission, the transport's last word, then the plug-in or application command
// that runs it, with at most one reply whatever the handler does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "skiff/core/application.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/log/rate_limit.hpp"
#include "skiff/core/plugin.hpp"

namespace skiff::bridge {

// Answers of calls that were admitted but find nothing to run them.
std::string plugin_not_found_text(std::string_view plugin);
std::string command_not_found_text(std::string_view command);

class CallDispatch {
 public:
  // The wrong-key line goes to `diagnostics` (standard error in the program): a page can send
  // such calls at will, so they are counted and the lines rate-limited like the log's, at most
  // kWrongKeyLines a minute; the next line let through says how many were held back.
  static constexpr int kWrongKeyLines = 5;
  CallDispatch(PluginRegistry& plugins, std::string invoke_key, Application& application,
               std::function<void(std::string_view line)> diagnostics);

  // Runs the call from `caller`, or answers it through `reply` with the refusal of the
  // application or of `before_run` (asked only for an admitted call, just before it runs). A
  // call with a wrong invoke key is dropped without any reply and the application never sees
  // it. `reply` is called at most once.
  void dispatch(CallRequest request, const WebviewLabel& caller, ReplySink reply,
                const BeforeRun& before_run = {}) const;

 private:
  void run_plugin_command(CallRequest request, const WebviewLabel& caller,
                          std::shared_ptr<const CallScopes> scopes, ReplySink reply) const;
  void run_app_command(CallRequest request, const WebviewLabel& caller, ReplySink reply) const;
  void note_wrong_key() const;

  PluginRegistry& plugins_;
  std::string invoke_key_;
  Application& application_;
  std::function<void(std::string_view line)> diagnostics_;
  mutable std::atomic<std::uint64_t> wrong_keys_{0};
  mutable log::RateLimit wrong_key_lines_{kWrongKeyLines, std::chrono::minutes(1)};
};

}  // namespace skiff::bridge
