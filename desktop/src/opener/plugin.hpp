#pragma once
#include <memory>

#include "opener/open.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::opener {

// The "opener" plug-in; admitted targets go to `open`.
std::shared_ptr<skiff::Plugin> make_plugin(OpenOperation open = open_target);

}  // namespace corvanta::opener
