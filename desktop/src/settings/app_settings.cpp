#include "settings/app_settings.hpp"

namespace corvanta {

namespace {
// Referred to in place by the package record.
constexpr std::string_view kAuthors = "Corvanta";
constexpr std::string_view kDescription = "Corvanta ERP Desktop Application";
constexpr std::string_view kPackageName = "corvanta-erp";
}  // namespace

std::optional<SettingsAndPackage> build_settings(std::string_view erp_address,
                                                 std::string_view version_text,
                                                 std::string* error) {
  SettingsAndPackage out;
  AppSettings& settings = out.settings;
  settings.product_name = "Corvanta ERP";
  settings.version = std::string(version_text);
  settings.identifier = "com.corvanta.erp";
  settings.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};

  auto window = build_main_window_record(erp_address, error);
  if (!window) return std::nullopt;
  settings.windows.push_back(std::move(*window));

  std::string version_error;
  auto version = parse_semver(*settings.version, &version_error);
  if (!version) {
    if (error) *error = "invalid version " + std::string(version_text) + ": " + version_error;
    return std::nullopt;
  }
  out.package = PackageRecord{*settings.product_name, std::move(*version), kAuthors,
                              kDescription, kPackageName};
  return out;
}

}  // namespace corvanta
