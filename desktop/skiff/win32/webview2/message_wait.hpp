#pragma once
// Waiting for the runtime's completions while the thread's window messages keep flowing: the
// runtime delivers its completions through those messages.
#include <functional>

namespace skiff::win32::webview2 {

// Dispatches messages until `done` holds. Returns false when the loop was asked to quit first
// (the quit request is put back for the outer loop).
bool dispatch_messages_until(const std::function<bool()>& done);

}  // namespace skiff::win32::webview2
