#include "opener/reveal.hpp"

#include <map>

namespace corvanta::opener {

skiff::Result<std::vector<RevealGroup>> plan_reveal(const std::vector<std::string>& paths) {
  std::vector<std::string> absolutes;
  for (const auto& path : paths) {
    auto absolute = absolute_path(path);
    if (!absolute) return skiff::Failure{std::move(absolute).error()};
    if (!path_exists(*absolute)) return skiff::Failure{std::string(kMissingPathText)};
    absolutes.push_back(*std::move(absolute));
  }

  std::map<std::string, std::vector<std::string>> by_folder;
  for (auto& absolute : absolutes) {
    auto folder = parent_folder(absolute);
    if (!folder) return skiff::Failure{std::string(kNoParentText) + absolute};
    by_folder[*folder].push_back(std::move(absolute));
  }

  std::vector<RevealGroup> groups;
  for (auto& [folder, items] : by_folder) groups.push_back({folder, std::move(items)});
  return groups;
}

skiff::Result<> reveal_items(const std::vector<std::string>& paths) {
  auto plan = plan_reveal(paths);
  if (!plan) return skiff::Failure{std::move(plan).error()};
  return show_in_file_manager(*plan);
}

}  // namespace corvanta::opener
