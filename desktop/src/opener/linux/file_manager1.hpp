#pragma once
// The file manager's D-Bus interface (org.freedesktop.FileManager1 on the session bus).
#include <optional>
#include <string>
#include <vector>

namespace corvanta::opener::linux_desktop {

// One ShowItems call: the file manager shows the items' folder with the items selected.
// Nothing on success, else the bus's error text.
std::optional<std::string> show_items(const std::vector<std::string>& uris);

}  // namespace corvanta::opener::linux_desktop
