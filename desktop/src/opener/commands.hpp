#pragma once
// The opener's three commands: arguments decoded with the shell's texts, the scope applied,
// then the system's opening or revealing operation.
#include <string_view>

#include "opener/open.hpp"
#include "opener/state.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::opener {

inline constexpr std::string_view kOpenUrl = "open_url";
inline constexpr std::string_view kOpenPath = "open_path";
inline constexpr std::string_view kRevealItemInDir = "reveal_item_in_dir";

bool is_command(std::string_view command);

// Runs one of the three commands to its reply: null on success, else the failure text.
// Blocking: it runs on a worker thread, never on the window thread. Admitted targets go to
// `open` (the system's opening operation unless told otherwise).
skiff::Reply run_command(const skiff::Invocation& invocation, const OpenerState& state,
                         const OpenOperation& open = open_target);

}  // namespace corvanta::opener
