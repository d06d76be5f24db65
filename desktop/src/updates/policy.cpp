#include "updates/policy.hpp"

namespace corvanta::updates {

namespace {

char folded(char c) {
  if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  return c == '/' ? '\\' : c;
}

// Whether `folder` is `root` or lies under it, compared as Windows compares paths of ASCII
// names: case-insensitive, either slash.
bool is_inside(std::string_view folder, std::string_view root) {
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.remove_suffix(1);
  if (root.empty() || folder.size() < root.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (folded(folder[i]) != folded(root[i])) return false;
  return folder.size() == root.size() || folded(folder[root.size()]) == '\\';
}

template <class T>
const std::optional<T>& first_set(const std::optional<T>& machine, const std::optional<T>& user) {
  return machine ? machine : user;
}

}  // namespace

InstallScope install_scope(const std::optional<std::string>& bundle_type,
                           std::string_view program_folder, std::string_view user_programs_folder) {
  if (bundle_type == "nsis" && is_inside(program_folder, user_programs_folder))
    return InstallScope::per_user;
  return InstallScope::per_machine;
}

UpdatePolicy resolve_policy(const PolicyValues& machine, const PolicyValues& user,
                            InstallScope scope, std::string_view built_in_feed,
                            Transport transport) {
  UpdatePolicy policy;
  policy.mode = scope == InstallScope::per_user ? UpdateMode::install : UpdateMode::off;
  if (const auto& mode = first_set(machine.mode, user.mode)) {
    if (*mode == "off") {
      policy.mode = UpdateMode::off;
    } else if (*mode == "notify") {
      policy.mode = UpdateMode::notify;
    } else if (*mode == "install") {
      policy.mode = UpdateMode::install;
    } else {
      policy.problem = "the policy's update mode \"" + *mode + "\" is none of off, notify, install";
      policy.mode = UpdateMode::off;
      return policy;
    }
  }
  if (scope == InstallScope::per_machine && policy.mode == UpdateMode::install)
    policy.mode = UpdateMode::notify;
  if (policy.mode == UpdateMode::off) return policy;

  const auto& chosen = first_set(machine.feed_address, user.feed_address);
  std::string_view text = chosen ? std::string_view(*chosen) : built_in_feed;
  if (text.empty()) {
    policy.mode = UpdateMode::off;
    return policy;
  }
  auto feed = check_feed_address(text, transport);
  if (!feed) {
    policy.problem =
        (chosen ? "the policy's feed address: " : "the built-in feed address: ") + feed.error();
    policy.mode = UpdateMode::off;
    return policy;
  }
  policy.feed = std::move(*feed);
  return policy;
}

}  // namespace corvanta::updates
