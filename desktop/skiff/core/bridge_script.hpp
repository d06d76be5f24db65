#pragma once
// The page bridge script: rendered once per process from its template.
#include <string>
#include <string_view>

#include "skiff/core/custom_scheme.hpp"

namespace skiff {

// Fills the template's four placeholders: the payload-encoding function (verbatim), and the
// operating-system name, the channel-data command and the invoke key (as JSON string literals).
std::string render_bridge_script(std::string_view payload_encoder, std::string_view os_name,
                                 std::string_view channel_command, std::string_view invoke_key);

// The bridge script for pages of `pages`' platform (this build's unless told otherwise), with
// the shell's channel command.
std::string render_bridge_script(std::string_view invoke_key,
                                 const PagePlatform& pages = platform_pages());

}  // namespace skiff
