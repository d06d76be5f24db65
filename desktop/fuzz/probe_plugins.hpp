#pragma once
// A probe plug-in under every plug-in name this program's access table names (and the shell's
// channel-data command): each counts the calls that reach it and answers them at once, so a fuzz
// target sees whether a call ran.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "access/access_table.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::fuzz {

class ProbePlugin : public skiff::Plugin {
 public:
  explicit ProbePlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(skiff::Invocation& invocation) override {
    ++calls;
    invocation.reply(skiff::Reply::success(nullptr));
    return true;
  }
  int calls = 0;

 private:
  std::string name_;
};

struct ProbePlugins {
  access::AccessTable table = access::build_access_table();
  skiff::PluginRegistry plugins;
  std::vector<std::shared_ptr<ProbePlugin>> probes;

  ProbePlugins() {
    std::set<std::string> names{"__skiff-channel__"};
    for (const auto& [command, entries] : table.allowed())
      names.insert(command.substr(7, command.find('|') - 7));
    for (const auto& name : names) {
      probes.push_back(std::make_shared<ProbePlugin>(name));
      plugins.add(probes.back());
    }
  }

  int calls() const {
    int total = 0;
    for (const auto& probe : probes) total += probe->calls;
    return total;
  }
};

}  // namespace corvanta::fuzz
