#pragma once
// The shell's event loop: the Windows message loop of the main thread.
#include <memory>
#include <string>
#include <variant>

#include "skiff/win32/message_window.hpp"

namespace skiff::win32 {

class EventLoop {
 public:
  // Creates the loop on the calling thread, which must be the program's main thread, and makes
  // the process DPI-aware. Returns the reason when it refuses.
  static std::variant<std::unique_ptr<EventLoop>, std::string> create();

  // How other threads reach the loop's thread.
  MessageWindow& proxy() { return *messages_; }

  // Dispatches messages until the loop is asked to exit; returns the exit code.
  int run();
  // Asks the loop to stop after the message being handled, with exit code 0.
  void request_exit();

 private:
  explicit EventLoop(std::unique_ptr<MessageWindow> messages) : messages_(std::move(messages)) {}

  std::unique_ptr<MessageWindow> messages_;
};

}  // namespace skiff::win32
