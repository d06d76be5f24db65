#include "skiff/core/bridge/call_dispatch.hpp"

#include <atomic>
#include <exception>
#include <memory>

#include "skiff/core/bridge/command_name.hpp"
#include "skiff/core/bridge/invoke_key.hpp"
#include "skiff/core/log/wrong_keys.hpp"
#include "skiff/core/names.hpp"

namespace skiff::bridge {

namespace {

// Whatever a handler does, the page gets at most one reply.
ReplySink once(ReplySink reply) {
  auto replied = std::make_shared<std::atomic<bool>>(false);
  return [replied, reply = std::move(reply)](Reply value) {
    if (!replied->exchange(true)) reply(std::move(value));
  };
}

// Runs a handler; a handler that throws answers with the exception's text instead of taking
// the shell down. Replies "Command <name> not found" when the handler does not know the command.
template <typename Handler>
void run_handler(Handler&& handler, Invocation& invocation) {
  const ReplySink reply = invocation.reply;
  try {
    if (!handler(invocation)) reply(Reply::failure(command_not_found_text(invocation.command)));
  } catch (const std::exception& error) {
    reply(Reply::failure(error.what()));
  }
}

}  // namespace

std::string plugin_not_found_text(std::string_view plugin) {
  return "plugin " + std::string(plugin) + " not found";
}

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

CallDispatch::CallDispatch(PluginRegistry& plugins, std::string invoke_key,
                           Application& application,
                           std::function<void(std::string_view line)> diagnostics)
    : plugins_(plugins),
      invoke_key_(std::move(invoke_key)),
      application_(application),
      diagnostics_(std::move(diagnostics)) {}

void CallDispatch::dispatch(CallRequest request, const WebviewLabel& caller, ReplySink reply,
                            const BeforeRun& before_run) const {
  if (!invoke_keys_match(request.invoke_key, invoke_key_)) {
    note_wrong_key();
    log::wrong_invoke_key();
    return;
  }

  // The shell's internal channel-data command is exempt from the application's rules.
  CallVerdict verdict = request.command == names::kChannelFetchCommand
                            ? CallVerdict::admit()
                            : application_.admit_call(request, caller);
  if (verdict.refusal) {
    reply(Reply::failure(std::move(*verdict.refusal)));
    return;
  }
  if (before_run) {
    if (auto refusal = before_run(request)) {
      reply(Reply::failure(std::move(*refusal)));
      return;
    }
  }

  if (split_command(request.command).is_plugin) {
    run_plugin_command(std::move(request), caller, std::move(verdict.scopes),
                       once(std::move(reply)));
  } else {
    run_app_command(std::move(request), caller, once(std::move(reply)));
  }
}

void CallDispatch::note_wrong_key() const {
  const std::uint64_t seen = ++wrong_keys_;
  auto admitted = wrong_key_lines_.admit(log::RateLimit::Clock::now());
  if (!admitted) return;
  diagnostics_("Skiff: dropped a page call that presented a wrong invoke key (" +
               std::to_string(seen) + " this run" + log::held_back_note(*admitted) + ")\n");
}

void CallDispatch::run_plugin_command(CallRequest request, const WebviewLabel& caller,
                                      std::shared_ptr<const CallScopes> scopes,
                                      ReplySink reply) const {
  const CommandName name = split_command(request.command);
  std::shared_ptr<Plugin> plugin = plugins_.find(name.plugin);
  if (!plugin) {
    reply(Reply::failure(plugin_not_found_text(name.plugin)));
    return;
  }
  // Copied before the request moves into the invocation: the name views the request's command.
  std::string command(name.command);
  if (!scopes) scopes = std::make_shared<const CallScopes>();
  Invocation invocation{std::move(command), std::move(request), caller, std::move(scopes),
                        std::move(reply)};
  run_handler([&plugin](Invocation& call) { return plugin->handle(call); }, invocation);
}

void CallDispatch::run_app_command(CallRequest request, const WebviewLabel& caller,
                                   ReplySink reply) const {
  std::string command = request.command;
  Invocation invocation{std::move(command), std::move(request), caller, nullptr, std::move(reply)};
  run_handler([this](Invocation& call) { return application_.handle_app_command(call); },
              invocation);
}

}  // namespace skiff::bridge
