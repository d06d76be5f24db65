#pragma once
// The resources plug-in: releasing a native resource that a page holds by id.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_resources_plugin();

}  // namespace skiff::plugins
