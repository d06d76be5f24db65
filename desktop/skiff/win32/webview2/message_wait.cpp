#include "skiff/win32/webview2/message_wait.hpp"

#include <windows.h>

namespace skiff::win32::webview2 {

bool dispatch_messages_until(const std::function<bool()>& done) {
  MSG message;
  while (!done()) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(message.wParam));
      return false;
    }
    if (got == -1) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace skiff::win32::webview2
