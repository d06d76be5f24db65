#pragma once
// The question about a page that does not respond, as a task dialog over the window: "Wait"
// (the default, also Esc) or "Reload page". The dialog keeps the window's thread dispatching
// its messages, so the runtime's events go on while it shows, and a page that responds again
// takes it away (close()).
#include <windows.h>

#include <optional>
#include <string>

namespace skiff::win32::webview2 {

class HangQuestion {
 public:
  // Shows the question over `owner` until it is answered: true for "Reload page". None when
  // close() took it away, or the dialog could not be shown.
  std::optional<bool> ask(HWND owner, const std::string& question);
  // Takes the question away unanswered; from any handler on the window's thread.
  void close();
  bool showing() const { return showing_; }

 private:
  static HRESULT CALLBACK on_event(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data);

  HWND dialog_ = nullptr;
  bool showing_ = false;
  bool closed_ = false;
};

}  // namespace skiff::win32::webview2
