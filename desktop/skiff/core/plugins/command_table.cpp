#include "skiff/core/plugins/command_table.hpp"

#include <stdexcept>

namespace skiff::plugins {

bool CommandTablePlugin::handle(Invocation& invocation) {
  auto command = commands_.find(invocation.command);
  if (command == commands_.end()) return false;
  invocation.reply(command->second(invocation));
  return true;
}

void CommandTablePlugin::add(std::string_view command, Command run) {
  commands_.emplace(std::string(command), std::move(run));
}

Reply CommandTablePlugin::add_listener(const Invocation& call, std::string event,
                                       std::uint32_t handler) const {
  if (call.request.document_leaving)
    return Reply::failure("the document is being left: no listener is registered");
  return Reply::success(runtime().listeners().add(std::move(event), call.caller.webview,
                                                  call.request.document, handler));
}

Runtime& CommandTablePlugin::runtime() const {
  if (!runtime_) throw std::logic_error("the " + name_ + " plug-in is not set up");
  return *runtime_;
}

}  // namespace skiff::plugins
