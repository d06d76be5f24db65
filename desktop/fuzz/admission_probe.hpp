#pragma once
// Runs a call request through this program's admission check, with a probe plug-in standing in
// for every plug-in the access table names, and checks what the page could observe:
// - a wrong invoke key: no reply at all, one diagnostics line that shows neither key;
// - otherwise exactly one reply;
// - a plug-in runs only for a command the table admits, from a local origin (an origin whose
//   scheme and host are the shell's own) in the window "main", the exempt channel-data
//   command aside.
#include <optional>
#include <string>

#include "access/origin.hpp"
#include "skiff/core/ipc.hpp"

namespace corvanta::fuzz {

// The invoke key of the fuzzed process: 20 Z85 characters, as the shell makes them.
inline constexpr std::string_view kTestInvokeKey = "0rJua1Qkhq@6ee7>?.1Z";

// Admits the call from `caller` under the given platform's scheme convention and checks the
// invariants; returns the reply, if any.
std::optional<skiff::Reply> check_admission(const skiff::CallRequest& request,
                                            skiff::SchemeConvention convention,
                                            const skiff::WebviewLabel& caller);

}  // namespace corvanta::fuzz
