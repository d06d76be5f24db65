#pragma once
// Creates and runs the shell: makes the invoke key, collects the plug-ins, and hands the
// application to the platform's event loop.
#include <memory>
#include <string>

#include "skiff/core/application.hpp"
#include "skiff/core/backend.hpp"
#include "skiff/core/plugin.hpp"
#include "skiff/core/plugins/builtin.hpp"

namespace skiff {

class Builder {
 public:
  // Makes the invoke key and adds the built-in plug-ins; `listed_commands` gives the commands
  // of those that refuse every call.
  explicit Builder(const CommandNamesOf& listed_commands);

  // Removes a plug-in of the same name, then appends this one.
  Builder& plugin(std::shared_ptr<Plugin> plugin);

  const std::string& invoke_key() const { return invoke_key_; }
  const PluginRegistry& plugins() const { return plugins_; }

  // Starts the shell with the application. On success the process ends inside the event loop
  // with the loop's exit code; this returns only with the text of an error from before the loop
  // started.
  std::string run(std::unique_ptr<Application> application);

 private:
  std::string invoke_key_;
  PluginRegistry plugins_;
};

}  // namespace skiff
