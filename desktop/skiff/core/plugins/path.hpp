#pragma once
// The path plug-in: lexical path operations in the platform's style, and the standard folders.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_path_plugin();

}  // namespace skiff::plugins
