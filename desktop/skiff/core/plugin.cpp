#include "skiff/core/plugin.hpp"

#include <algorithm>

namespace skiff {

void PluginRegistry::add(std::shared_ptr<Plugin> plugin) {
  std::lock_guard lock(mutex_);
  std::erase_if(plugins_, [&](const auto& p) { return p->name() == plugin->name(); });
  plugins_.push_back(std::move(plugin));
}

std::shared_ptr<Plugin> PluginRegistry::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(plugins_.begin(), plugins_.end(),
                         [&](const auto& p) { return p->name() == name; });
  return it == plugins_.end() ? nullptr : *it;
}

std::vector<std::shared_ptr<Plugin>> PluginRegistry::all() const {
  std::lock_guard lock(mutex_);
  return plugins_;
}

}  // namespace skiff
