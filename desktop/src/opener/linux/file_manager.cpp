#include "opener/linux/file_manager1.hpp"
#include "opener/linux/gio.hpp"
#include "opener/reveal.hpp"

namespace corvanta::opener {

skiff::Result<> show_in_file_manager(const std::vector<RevealGroup>& groups) {
  for (const auto& group : groups) {
    std::vector<std::string> uris;
    for (const auto& item : group.items) uris.push_back(linux_desktop::file_uri(item));
    // Without a file manager on the bus the folder itself is opened, its items unselected.
    if (!linux_desktop::show_items(uris)) {
      auto opened = linux_desktop::launch_default_handler(linux_desktop::file_uri(group.folder));
      if (!opened) return opened;
    }
  }
  return {};
}

}  // namespace corvanta::opener
