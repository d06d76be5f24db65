#include "access/admission.hpp"

#include <atomic>
#include <exception>
#include <memory>

#include "access/command_name.hpp"
#include "access/invoke_key.hpp"
#include "skiff/core/names.hpp"

namespace corvanta::access {

namespace {

// Whatever a handler does, the page gets at most one reply.
skiff::ReplySink once(skiff::ReplySink reply) {
  auto replied = std::make_shared<std::atomic<bool>>(false);
  return [replied, reply = std::move(reply)](skiff::Reply value) {
    if (!replied->exchange(true)) reply(std::move(value));
  };
}

// Runs a handler; a handler that throws answers with the exception's text instead of taking
// the shell down. Returns whether the handler took the call.
bool run_handler(const std::function<bool(skiff::Invocation&)>& handler,
                 skiff::Invocation& invocation) {
  skiff::ReplySink reply = invocation.reply;
  try {
    return handler(invocation);
  } catch (const std::exception& error) {
    reply(skiff::Reply::failure(error.what()));
    return true;
  }
}

}  // namespace

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string plugin_not_found_text(std::string_view plugin) {
  return "plugin " + std::string(plugin) + " not found";
}

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

AdmissionCheck::AdmissionCheck(const AccessTable& table, skiff::PluginRegistry& plugins,
                               std::string invoke_key, OriginRules origin_rules,
                               std::function<bool(skiff::Invocation&)> app_commands,
                               std::function<void(std::string_view line)> diagnostics)
    : table_(table),
      plugins_(plugins),
      invoke_key_(std::move(invoke_key)),
      origin_rules_(std::move(origin_rules)),
      app_commands_(std::move(app_commands)),
      diagnostics_(std::move(diagnostics)) {}

void AdmissionCheck::admit(skiff::CallRequest request, const skiff::WebviewLabel& caller,
                           skiff::ReplySink reply, const skiff::BeforeRun& before_run) const {
  const Origin origin{classify_origin(request.origin_url, origin_rules_), request.origin_url};

  if (!invoke_keys_match(request.invoke_key, invoke_key_)) {
    diagnostics_("Skiff: dropped a page call that presented a wrong invoke key\n");
    call_log_->wrong_key();
    return;
  }

  const auto entries = table_.lookup(request.command, caller.window, caller.webview, origin);
  const CommandName name = split_command(request.command);

  const bool check_applies =
      name.is_plugin || origin.kind == OriginKind::remote || table_.has_app_acl();
  if (check_applies && !entries && request.command != skiff::names::kChannelFetchCommand) {
    call_log_->refused(request.command, request.origin_url, caller);
    reply(skiff::Reply::failure(not_allowed_text(request.command)));
    return;
  }
  if (before_run) {
    if (auto refusal = before_run(request)) {
      reply(skiff::Reply::failure(std::move(*refusal)));
      return;
    }
  }

  if (name.is_plugin) {
    // Copied before the request moves on: the parts view the request's command.
    std::string plugin(name.plugin);
    std::string command(name.command);
    dispatch_to_plugin(plugin, std::move(command), entries.value_or(AdmittedEntries{}),
                       std::move(request), caller, once(std::move(reply)));
  } else {
    dispatch_to_app(std::move(request), caller, once(std::move(reply)));
  }
}

void AdmissionCheck::dispatch_to_plugin(const std::string& plugin_name, std::string command,
                                        const AdmittedEntries& entries, skiff::CallRequest request,
                                        const skiff::WebviewLabel& caller,
                                        skiff::ReplySink reply) const {
  // The table's lock was released with the look-up; the registry takes its own here.
  std::shared_ptr<skiff::Plugin> plugin = plugins_.find(plugin_name);
  if (!plugin) {
    reply(skiff::Reply::failure(plugin_not_found_text(plugin_name)));
    return;
  }
  skiff::Invocation invocation{command, std::move(request), caller,
                               table_.call_scopes(plugin_name, entries), reply};
  const bool handled =
      run_handler([&plugin](skiff::Invocation& call) { return plugin->handle(call); }, invocation);
  if (!handled) reply(skiff::Reply::failure(command_not_found_text(command)));
}

void AdmissionCheck::dispatch_to_app(skiff::CallRequest request, const skiff::WebviewLabel& caller,
                                     skiff::ReplySink reply) const {
  std::string command = request.command;
  skiff::Invocation invocation{command, std::move(request), caller, nullptr, reply};
  const bool handled = app_commands_ && run_handler(app_commands_, invocation);
  if (!handled) reply(skiff::Reply::failure(command_not_found_text(command)));
}

}  // namespace corvanta::access
