#pragma once
// What one of the runtime's completions reports.
#include <windows.h>

#include "skiff/win32/webview2/com.hpp"

namespace skiff::win32::webview2 {

// Shared with its handler: the runtime may call the handler after the wait for it has ended (the
// window was closed), and it then writes here.
template <class T>
struct Completion {
  bool finished = false;
  HRESULT result = E_PENDING;
  ComPtr<T> value;

  void finish(HRESULT outcome, T* given) {
    result = outcome;
    value = ComPtr<T>::share(given);
    finished = true;
  }
};

}  // namespace skiff::win32::webview2
