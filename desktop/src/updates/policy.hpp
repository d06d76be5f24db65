#pragma once
// Who decides about updates: the machine's policy over the user's, over the defaults of the way
// the client was installed. A per-machine install never installs an update itself (its user
// cannot write its folder): by default it does not check, and "install" means only "notify".
#include <optional>
#include <string>
#include <string_view>

#include "skiff/core/url.hpp"
#include "updates/feed.hpp"

namespace corvanta::updates {

// The policy values as the registry holds them (HKLM or HKCU\SOFTWARE\Policies\Corvanta\ERP).
inline constexpr std::string_view kPolicyKey = "SOFTWARE\\Policies\\Corvanta\\ERP";
inline constexpr std::string_view kModeValue = "UpdateMode";     // "off", "notify", "install"
inline constexpr std::string_view kFeedValue = "UpdateFeedUrl";  // an alternative feed address

enum class UpdateMode { off, notify, install };
enum class InstallScope { per_user, per_machine };

struct PolicyValues {
  std::optional<std::string> mode;
  std::optional<std::string> feed_address;
};

struct UpdatePolicy {
  UpdateMode mode = UpdateMode::off;
  std::optional<skiff::Url> feed;  // present unless the mode is off
  std::string problem;             // why updates are off against the policy's intent, or empty
};

// Per user only when the package format is the per-user installer's ("nsis") and the program
// runs from a folder under the user's own programs folder; MSI, any other folder and a program
// of no package are per machine.
InstallScope install_scope(const std::optional<std::string>& bundle_type,
                           std::string_view program_folder, std::string_view user_programs_folder);

// Each value from the machine's policy when it has one, else the user's, else the default; an
// unknown mode or an address the client does not fetch means updates off, with the reason.
UpdatePolicy resolve_policy(const PolicyValues& machine, const PolicyValues& user,
                            InstallScope scope, std::string_view built_in_feed,
                            Transport transport);

}  // namespace corvanta::updates
