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

Runtime& CommandTablePlugin::runtime() const {
  if (!runtime_) throw std::logic_error("the " + name_ + " plug-in is not set up");
  return *runtime_;
}

}  // namespace skiff::plugins
