#pragma once
// The admission check: every page call passes it before any native code runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "access/access_table.hpp"
#include "access/call_log.hpp"
#include "access/origin.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::access {

// Refusal texts of the admission check.
std::string not_allowed_text(std::string_view command);
std::string plugin_not_found_text(std::string_view plugin);
std::string command_not_found_text(std::string_view command);

class AdmissionCheck {
 public:
  // `app_commands` handles the application's own commands (those without "plugin:") and says
  // whether it took the call; empty when the application has none. The wrong-key line goes
  // to `diagnostics` (standard error in the program).
  AdmissionCheck(const AccessTable& table, skiff::PluginRegistry& plugins, std::string invoke_key,
                 OriginRules origin_rules, std::function<bool(skiff::Invocation&)> app_commands,
                 std::function<void(std::string_view line)> diagnostics);

  // Admits the call and hands it to its plug-in or handler, or answers it through `reply`
  // with a refusal; a call with a wrong invoke key is dropped without any reply. An admitted
  // call runs only when `before_run` (if given) has no refusal for it. `reply` is called at
  // most once.
  void admit(skiff::CallRequest request, const skiff::WebviewLabel& caller, skiff::ReplySink reply,
             const skiff::BeforeRun& before_run = {}) const;

 private:
  void dispatch_to_plugin(const std::string& plugin, std::string command,
                          const AdmittedEntries& entries, skiff::CallRequest request,
                          const skiff::WebviewLabel& caller, skiff::ReplySink reply) const;
  void dispatch_to_app(skiff::CallRequest request, const skiff::WebviewLabel& caller,
                       skiff::ReplySink reply) const;

  const AccessTable& table_;
  skiff::PluginRegistry& plugins_;
  std::string invoke_key_;
  OriginRules origin_rules_;
  std::function<bool(skiff::Invocation&)> app_commands_;
  std::function<void(std::string_view line)> diagnostics_;
  std::shared_ptr<CallLog> call_log_ = std::make_shared<CallLog>();
};

}  // namespace corvanta::access
