#pragma once
// The runtime's BrowserProcessExited (ICoreWebView2Environment5, runtime 1.0.992.28 and later):
// the browser process of an environment has ended, and only then is the profile folder free for
// a new one. ProcessFailed with the browser's exit comes before or after it, in no guaranteed
// order. The shell calls nothing else of Environment2 to Environment5, so it reaches the event by
// its slot instead of declaring them all.
#include <windows.h>

#include <cstddef>
#include <functional>

#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// The id of ICoreWebView2Environment5, and the slot of its add_BrowserProcessExited: after the
// 3 methods of IUnknown, the 5 of ICoreWebView2Environment and the 1, 2 and 1 that
// Environment2 to Environment4 add.
inline constexpr GUID kBrowserExitInterface = {
    0x319e423d, 0xe0d7, 0x4b8d, {0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17}};
inline constexpr std::size_t kAddBrowserProcessExitedSlot = 3 + 5 + 1 + 2 + 1;

struct ICoreWebView2BrowserProcessExitedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xfa504257, 0xa216, 0x4911, {0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61}};
  // `args` (ICoreWebView2BrowserProcessExitedEventArgs) is not read.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender, IUnknown* args) = 0;
};

// Calls `exited` when the environment's browser process has ended. E_NOINTERFACE from a runtime
// older than the event.
HRESULT listen_for_browser_exit(ICoreWebView2Environment& environment,
                                std::function<void()> exited);

}  // namespace skiff::win32::webview2
