#pragma once
// The native window of a window record, with the web view host that fills it.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"
#include "skiff/core/window.hpp"
#include "skiff/win32/dpi.hpp"
#include "skiff/win32/file_drop.hpp"
#include "skiff/win32/webview2/host.hpp"

namespace skiff::win32 {

inline constexpr std::string_view kWindowCreationError = "runtime error: failed to create window";

class NativeWindow;

// What the window tells the shell.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user asked to close the window (close button, Alt+F4, system menu); returns whether
  // the window closes.
  virtual bool close_requested(NativeWindow& window) = 0;
  // The window is being destroyed; its web view is still there.
  virtual void destroyed(NativeWindow& window) = 0;
};

class NativeWindow final : public WindowHandle {
 public:
  // Creates and shows the window: its size in logical pixels scaled by the DPI of the monitor,
  // centred on that monitor's work area when the record asks, its icon and title-bar theme.
  // Fails with kWindowCreationError when the system refuses to create it.
  static Result<std::unique_ptr<NativeWindow>> create(const WindowSpec& window_spec,
                                                      const Icon& icon, WindowEvents& events);
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  const WindowSpec& window_spec() const { return window_spec_; }
  // Gives the window its web view, which then follows the client area's size.
  void attach_webview(std::unique_ptr<webview2::WebviewHost> webview);
  // Keeps the window's drop target registered until the window is destroyed.
  void keep_file_drops(std::unique_ptr<FileDrops> drops) { file_drops_ = std::move(drops); }

  const std::string& label() const override { return window_spec_.label; }
  std::string title() const override;
  Size inner_size() const override;
  Size outer_size() const override;
  Position inner_position() const override;
  Position outer_position() const override;
  double scale_factor() const override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_fullscreen() const override { return window_spec_.fullscreen; }
  bool is_focused() const override;
  bool is_visible() const override;
  bool is_enabled() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override;
  bool is_minimizable() const override;
  bool is_closable() const override;
  bool is_always_on_top() const override;
  Theme theme() const override { return theme_; }
  void toggle_maximize() override;
  Position webview_position() const override;
  Size webview_size() const override;
  void evaluate_script(const std::string& script) override;
  std::string page_address() const override;
  void request_close() override;

 private:
  NativeWindow(const WindowSpec& window_spec, WindowEvents& events)
      : window_spec_(window_spec), events_(events) {}

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void limit_track_size(MINMAXINFO& limits) const;
  void place_initially();
  void show();

  WindowSpec window_spec_;
  WindowEvents& events_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  unsigned dpi_ = kBaseDpi;
  Theme theme_ = Theme::light;
  std::unique_ptr<webview2::WebviewHost> webview_;
  std::unique_ptr<FileDrops> file_drops_;
};

}  // namespace skiff::win32
