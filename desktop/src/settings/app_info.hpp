#pragma once
// Answers of the app-information commands.
#include "settings/app_settings.hpp"
#include "skiff/core/application.hpp"

namespace corvanta {

skiff::AppInfo app_info(const AppSettings& settings, const PackageRecord& package);

}  // namespace corvanta
