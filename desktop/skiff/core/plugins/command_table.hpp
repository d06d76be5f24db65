#pragma once
// A plug-in whose commands are a table from name to handler. Each handler answers at once with
// a reply; a handler may throw, and the admission check turns that into a failure.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "skiff/core/plugin.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::plugins {

class CommandTablePlugin : public Plugin {
 public:
  using Command = std::function<Reply(Invocation&)>;

  explicit CommandTablePlugin(std::string_view name) : name_(name) {}

  std::string_view name() const override { return name_; }
  void setup(Runtime& runtime) override { runtime_ = &runtime; }
  bool handle(Invocation& invocation) override;

  void add(std::string_view command, Command run);

 protected:
  // The shell's runtime; a command that runs before the shell has set the plug-in up fails.
  Runtime& runtime() const;

 private:
  std::string name_;
  Runtime* runtime_ = nullptr;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace skiff::plugins
