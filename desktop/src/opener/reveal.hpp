#pragma once
// Revealing files: each path shown selected in a window of the system file manager.
#include <string>
#include <vector>

#include "opener/paths.hpp"

namespace corvanta::opener {

// The paths of one parent folder, shown together in one window.
struct RevealGroup {
  std::string folder;
  std::vector<std::string> items;
};

inline constexpr std::string_view kMissingPathText = "path doesn't exist";
inline constexpr std::string_view kNoParentText = "Path doesn't have a parent: ";

// Makes every path absolute and checks that it exists, in order, then groups the paths by
// their parent folder. The first failing path ends the plan; nothing is shown.
skiff::Result<std::vector<RevealGroup>> plan_reveal(const std::vector<std::string>& paths);

// Shows each group in the file manager, one window (one system call) per group.
skiff::Result<> show_in_file_manager(const std::vector<RevealGroup>& groups);

// plan_reveal, then show_in_file_manager.
skiff::Result<> reveal_items(const std::vector<std::string>& paths);

}  // namespace corvanta::opener
