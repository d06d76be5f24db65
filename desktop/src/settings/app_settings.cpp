#include "settings/app_settings.hpp"

namespace corvanta {

namespace {
// Referred to in place by the package record.
constexpr std::string_view kAuthors = "Corvanta";
constexpr std::string_view kDescription = "Corvanta ERP Desktop Application";
constexpr std::string_view kPackageName = "corvanta-erp";
}  // namespace

skiff::Result<SettingsAndPackage> build_settings(std::string_view erp_address,
                                                 std::string_view version_text) {
  SettingsAndPackage out;
  AppSettings& settings = out.settings;
  settings.product_name = "Corvanta ERP";
  settings.version = std::string(version_text);
  settings.identifier = "com.corvanta.erp";
  settings.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};

  auto window = build_main_window_record(erp_address);
  if (!window) return skiff::Failure{std::move(window).error()};
  settings.windows.push_back(std::move(*window));

  auto version = parse_semver(*settings.version);
  if (!version)
    return skiff::Failure{"invalid version " + std::string(version_text) + ": " + version.error()};
  out.package = PackageRecord{*settings.product_name, std::move(*version), kAuthors, kDescription,
                              kPackageName};
  return out;
}

}  // namespace corvanta
