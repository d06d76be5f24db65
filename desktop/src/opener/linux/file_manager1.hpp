#pragma once
// The file manager's D-Bus interface (org.freedesktop.FileManager1 on the session bus).
#include <string>

#include <vector>
#include "skiff/core/result.hpp"

namespace corvanta::opener::linux_desktop {

// One ShowItems call: the file manager shows the items' folder with the items selected.
// A failure carries the bus's error text.
skiff::Result<> show_items(const std::vector<std::string>& uris);

}  // namespace corvanta::opener::linux_desktop
