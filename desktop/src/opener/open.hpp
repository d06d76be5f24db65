#pragma once
// Opening a target, a URL or a path, with the system's default handler or with a program.
#include <functional>
#include <optional>
#include <string>

#include "skiff/core/result.hpp"

namespace corvanta::opener {

// Without a program the system's default handler opens `target` (a folder is shown in the
// file manager); with one, the program is started with `target` as its one argument and no
// shell in between.
skiff::Result<> open_target(const std::string& target, const std::optional<std::string>& program);

// The opening operation the opener's commands use once a call is admitted: open_target in the
// program; a test server records instead.
using OpenOperation = std::function<skiff::Result<>(const std::string& target,
                                                    const std::optional<std::string>& program)>;

}  // namespace corvanta::opener
