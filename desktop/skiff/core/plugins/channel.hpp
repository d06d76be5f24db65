#pragma once
// The shell's channel plug-in: its one command, `fetch`, hands the page the data the shell holds
// for a channel (argument `id`), as raw bytes. The call dispatch exempts it from the
// application's access check.
#include <memory>

#include "skiff/core/plugin.hpp"

namespace skiff::plugins {

std::shared_ptr<Plugin> make_channel_plugin();

}  // namespace skiff::plugins
