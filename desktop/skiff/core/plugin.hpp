#pragma once
// Plug-ins: named bundles of native commands and a page script.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "skiff/core/ipc.hpp"

namespace skiff {

class Runtime;

// The scope values that the access table attached to an admitted call: the command's own
// scopes (from the admitted entries) and the plug-in's global scope. Values are JSON; their
// meaning belongs to the plug-in.
struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct CallScopes {
  ScopeValues command;
  ScopeValues global;
};

// One admitted call handed to a plug-in (or to the application's handler).
struct Invocation {
  std::string command;  // for a plug-in: the part after "|"
  CallRequest request;
  WebviewLabel caller;
  std::shared_ptr<const CallScopes> scopes;  // never null for a plug-in command
  ReplySink reply;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Script run at the start of every document's main frame; empty for none.
  virtual std::string_view page_script() const { return {}; }
  // Runs once when the shell starts, before the event loop.
  virtual void setup(Runtime&) {}
  // Takes the call and returns true, replying now or later through invocation.reply;
  // returns false (without replying) when the plug-in has no such command.
  virtual bool handle(Invocation& invocation) = 0;
};

// Ordered list of plug-ins, at most one per name.
class PluginRegistry {
 public:
  // Removes a plug-in of the same name, then appends this one.
  void add(std::shared_ptr<Plugin> plugin);
  std::shared_ptr<Plugin> find(std::string_view name) const;
  std::vector<std::shared_ptr<Plugin>> all() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
};

}  // namespace skiff
