#include "skiff/win32/loop.hpp"

#include <windows.h>

#include <ole2.h>

#include "skiff/core/fatal.hpp"
#include "skiff/core/os_error.hpp"
#include "skiff/win32/dpi.hpp"

namespace skiff::win32 {

namespace {
// Static initialisation runs on the thread that starts the program.
const DWORD main_thread_id = GetCurrentThreadId();
}  // namespace

std::variant<std::unique_ptr<EventLoop>, std::string> EventLoop::create() {
  if (GetCurrentThreadId() != main_thread_id)
    return std::string("the event loop must be created on the main thread");
  make_process_dpi_aware();
  // The web view runtime and the shell's dialogs need a single-threaded COM apartment here,
  // the windows' drop targets OLE on it.
  if (HRESULT result = OleInitialize(nullptr); FAILED(result))
    return "failed to initialise OLE: " + os_error_text(static_cast<unsigned long>(result));
  auto messages = MessageWindow::create();
  if (!messages) return "failed to create the event loop's message window: " + last_os_error_text();
  return std::unique_ptr<EventLoop>(new EventLoop(std::move(messages)));
}

int EventLoop::run() {
  MSG message{};
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (got < 0) fatal_stop("the event loop failed to read a message: " + last_os_error_text());
  return int(message.wParam);
}

void EventLoop::request_exit() {
  PostQuitMessage(0);
}

}  // namespace skiff::win32
