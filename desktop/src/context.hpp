#pragma once
// The application context: everything the program needs, compiled in, built once at start on
// the context-creation thread and then moved into the shell.
#include <memory>

#include "access/access_table.hpp"
#include "assets/asset_store.hpp"
#include "settings/app_settings.hpp"
#include "skiff/core/window.hpp"

namespace corvanta {

struct AppContext {
  AppSettings settings;
  PackageRecord package;
  access::AccessTable access;
  const assets::AssetStore* assets = nullptr;  // static data of the program
  skiff::Icon default_icon;
};

// Builds the context from the compiled-in values; a failure is a fatal stop carrying the
// failing parser's error.
std::unique_ptr<AppContext> build_context();

}  // namespace corvanta
