#pragma once
// The calling thread's Windows messages, dispatched until a condition holds, for a limited time.
#include <windows.h>

#include <chrono>
#include <functional>

namespace skiff::testing {

// Dispatches the calling thread's messages until `done` holds; false when `limit` passes first.
inline bool dispatch_messages_until(const std::function<bool()>& done,
                                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  MSG message;
  while (!done()) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left.count()), QS_ALLINPUT);
  }
  return true;
}

}  // namespace skiff::testing
