#pragma once
// The application settings: identity, windows, security, switches, build, bundle and plug-in
// settings; and the package record that the context carries beside them.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/semver.hpp"
#include "settings/window_record.hpp"

namespace corvanta {

// A content-security policy: one text, or directive name → sources.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct Brownfield {};
struct IsolationPattern {
  std::string folder;
};
using CommunicationPattern = std::variant<Brownfield, IsolationPattern>;

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> dev_csp;
  bool freeze_prototype = false;
  std::variant<bool, std::vector<std::string>> dangerous_disable_asset_csp_modification = false;
  CommunicationPattern pattern = Brownfield{};
  std::vector<std::string> capabilities;
};

struct AppSwitches {
  bool with_global_api = false;
  bool macos_private_api = false;
  bool enable_gtk_app_id = false;
};

// Where the page files came from: a folder, a list of files, or a web address.
using FrontendDist = std::variant<std::string, std::vector<std::string>, skiff::Url>;

struct BuildSettings {
  FrontendDist frontend_dist = std::string("../src");
  std::optional<skiff::Url> dev_url;
  std::optional<std::string> before_dev_command, before_build_command, before_bundle_command;
  std::optional<std::string> runner;
  std::vector<std::string> features;
  std::vector<std::string> additional_watch_folders;
  bool remove_unused_commands = false;

  bool frontend_is_url() const { return std::holds_alternative<skiff::Url>(frontend_dist); }
};

struct BundleRecord {
  bool active = true;
  bool create_updater_artifacts = false;
  std::vector<std::string> icons;
  std::string targets = "all";
  std::string webview_install_mode = "downloadBootstrapper (silent)";
  std::string macos_minimum_system_version = "10.13";
  struct DiskImage {
    double window_width = 660, window_height = 400;
    double app_x = 180, app_y = 170;
    double applications_x = 480, applications_y = 170;
  } macos_dmg;
  std::string ios_minimum_system_version = "14.0";
  unsigned android_min_sdk = 24;
  std::string rpm_release = "1";
};

struct AppSettings {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> schema;
  std::vector<WindowRecord> windows;
  SecuritySettings security;
  AppSwitches app;
  BuildSettings build;
  BundleRecord bundle;
  std::map<std::string, nlohmann::json> plugins;
};

struct PackageRecord {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

struct SettingsAndPackage {
  AppSettings settings;
  PackageRecord package;
};

// Builds the settings from their compiled-in values with the given ERP address and version
// text; a refusal carries the parser's error.
skiff::Result<SettingsAndPackage> build_settings(std::string_view erp_address,
                                                 std::string_view version_text);

}  // namespace corvanta
