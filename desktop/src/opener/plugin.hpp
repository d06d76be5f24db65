#pragma once
#include <memory>

#include "skiff/core/plugin.hpp"

namespace corvanta::opener {

std::shared_ptr<skiff::Plugin> make_plugin();

}  // namespace corvanta::opener
