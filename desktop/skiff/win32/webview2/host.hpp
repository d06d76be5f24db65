#pragma once
// The web view of one window: the WebView2 environment and controller inside a child window of
// ours that fills the parent's client area, with the shell's settings, events, schemes and
// document-start scripts, navigated to the window's address.
//
// The window calls prepare_webview before it creates its native window and create_webview_host
// right after, on the window thread, and keeps the host for the window's life; it calls
// fit_to_parent whenever its client area changes size (WM_SIZE, WM_DPICHANGED), and set_minimised
// when it is minimised or shown again.
#include <windows.h>

#include <memory>
#include <string>
#include <variant>

#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/core/window.hpp"
#include "skiff/win32/webview2/environment_creation.hpp"

namespace skiff::win32::webview2 {

class WebviewHost {
 public:
  virtual ~WebviewHost() = default;
  // Resizes the host area to the parent's client area.
  virtual void fit_to_parent() = 0;
  // The window was minimised (true) or shown again: a minimised window's web view is asked to
  // hold less memory (the runtime's memory usage target, where the runtime has it).
  virtual void set_minimised(bool minimised) = 0;
  // Runs a script in the page; nothing happens once the host area is gone.
  virtual void evaluate_script(const std::string& script) = 0;
  // The page's address as the runtime gives it; empty without a web view.
  virtual std::string page_address() const = 0;
  // The host area in the parent's client coordinates (physical pixels); empty once a page's
  // window.close() has destroyed it.
  virtual RECT area() const = 0;
  // The user asked to close the window: asks the page first, as a browser asks before it
  // closes a tab (page_close.hpp). Returns whether to close the window now; otherwise the host
  // destroys the parent window itself once the page has gone, or when a guard says so.
  virtual bool ask_page_to_close() = 0;
};

// Why the web view could not be created: the text that follows "Failed to setup app: " in the
// fatal report ("runtime error: failed to create webview: WebView2 error: ...", or the
// file-system error when the profile folder cannot be created).
struct HostError {
  std::string text;
};

// The window was closed, or the loop asked to stop, while the runtime was still creating the
// web view: there is no web view, and nothing to report.
struct WindowClosed {};

// Why no web view came: an error to report, or the window closed meanwhile.
using HostRefusal = std::variant<HostError, WindowClosed>;

// What a window's web view needs before the window exists: its settings checked, the profile
// folder made, and the runtime's environment started, whose browser process then starts while
// the window is created and shown.
struct PreparedWebview {
  std::wstring profile_folder;
  EnvironmentCreation environment;
};

// The window prepares its web view before it creates its native window. A failure is reported by
// create_webview_host once the window is there, as when the web view is created with the window.
Result<PreparedWebview, HostError> prepare_webview(const WindowSpec& window_spec, Runtime& runtime);

// Creates the web view; waits for the runtime with the thread's messages dispatched. Neither
// `parent` nor `window_spec` is used once the window has been closed during a wait.
Result<std::unique_ptr<WebviewHost>, HostRefusal> create_webview_host(
    HWND parent, const WindowSpec& window_spec, Runtime& runtime,
    Result<PreparedWebview, HostError> prepared);

// Prepares the web view and creates it at once.
Result<std::unique_ptr<WebviewHost>, HostRefusal> create_webview_host(HWND parent,
                                                                      const WindowSpec& window_spec,
                                                                      Runtime& runtime);

}  // namespace skiff::win32::webview2
