// Prints every command the access table admits, "plugin:NAME|COMMAND" one a line: the list a
// remote page must be refused, taken from the table itself.
#include <cstdio>

#include "access/allowed_commands.hpp"

int main() {
  for (const auto& group : corvanta::access::allowed_plugin_commands())
    for (auto command : group.commands)
      std::printf("plugin:%.*s|%.*s\n", static_cast<int>(group.plugin.size()), group.plugin.data(),
                  static_cast<int>(command.size()), command.data());
  return 0;
}
