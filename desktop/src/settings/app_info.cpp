#include "settings/app_info.hpp"

#include "settings/bundle_type.hpp"

namespace corvanta {

skiff::AppInfo app_info(const AppSettings& settings, const PackageRecord& package) {
  return skiff::AppInfo{package.name, package.version.to_string(), settings.identifier,
                        current_bundle_type()};
}

}  // namespace corvanta
