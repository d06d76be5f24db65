#include "opener/reveal.hpp"

#include <map>

namespace corvanta::opener {

std::variant<std::vector<RevealGroup>, Failure> plan_reveal(const std::vector<std::string>& paths) {
  std::vector<std::string> absolutes;
  for (const auto& path : paths) {
    auto absolute = absolute_path(path);
    if (auto* failure = std::get_if<Failure>(&absolute)) return std::move(*failure);
    if (!path_exists(std::get<std::string>(absolute)))
      return Failure{std::string(kMissingPathText)};
    absolutes.push_back(std::get<std::string>(std::move(absolute)));
  }

  std::map<std::string, std::vector<std::string>> by_folder;
  for (auto& absolute : absolutes) {
    auto folder = parent_folder(absolute);
    if (!folder) return Failure{std::string(kNoParentText) + absolute};
    by_folder[*folder].push_back(std::move(absolute));
  }

  std::vector<RevealGroup> groups;
  for (auto& [folder, items] : by_folder) groups.push_back({folder, std::move(items)});
  return groups;
}

std::optional<std::string> reveal_items(const std::vector<std::string>& paths) {
  auto plan = plan_reveal(paths);
  if (auto* failure = std::get_if<Failure>(&plan)) return std::move(failure->text);
  return show_in_file_manager(std::get<std::vector<RevealGroup>>(plan));
}

}  // namespace corvanta::opener
