#pragma once
// The event plug-in: pages listen to and emit events through the shell's listener registry,
// which the shell also reads when the user asks to close a window.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_event_plugin();

}  // namespace skiff::plugins
