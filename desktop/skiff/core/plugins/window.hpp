#pragma once
// The window and webview plug-ins: queries answered from the live windows of the backend.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_window_plugin();
std::shared_ptr<Plugin> make_webview_plugin();

}  // namespace skiff::plugins
