#pragma once
// The app plug-in: the application's identity, the shell's version, and listeners for
// application events.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_app_plugin();

// Application events are registered under this prefix in the shell's listener registry.
inline constexpr std::string_view kAppEventPrefix = "plugin:app:";

}  // namespace skiff::plugins
