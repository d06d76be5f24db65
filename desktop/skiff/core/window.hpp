#pragma once
// What the shell needs to open a window and its web view.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "skiff/core/url.hpp"

namespace skiff {

enum class Theme { light, dark };

// Sizes and positions are logical pixels.
struct WindowSpec {
  std::string label;
  bool create = true;
  Url url;
  std::string title;
  std::optional<double> x, y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool focus = true;
  bool visible = true;
  bool fullscreen = false;
  bool maximized = false;
  bool skip_taskbar = false;
  bool always_on_top = false;
  std::optional<Theme> theme;
  // Web view options.
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool javascript_disabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<std::string> user_agent;
  std::optional<std::string> additional_browser_args;
  std::optional<Url> proxy_url;
  // The page the window shows when its service cannot be reached; none: the engine's own.
  std::optional<Url> connection_page;
};

// An RGBA image, rows from the top-left, alpha not premultiplied; borrowed static bytes.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

struct Position {
  double x = 0;
  double y = 0;
};

// A live window, implemented by the platform backend. Called on the window thread only.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual const std::string& label() const = 0;
  virtual std::string title() const = 0;
  // Physical pixels, as the window system reports them.
  virtual Size inner_size() const = 0;
  virtual Size outer_size() const = 0;
  virtual Position inner_position() const = 0;
  virtual Position outer_position() const = 0;
  virtual double scale_factor() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_enabled() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual Theme theme() const = 0;
  virtual void toggle_maximize() = 0;
  // The web view's own area inside the window.
  virtual Position webview_position() const = 0;
  virtual Size webview_size() const = 0;
  // Runs a script in the page of the window's web view (a no-op once the web view is gone).
  virtual void evaluate_script(const std::string& script) = 0;
  // The address of the page the web view shows; empty when it shows none.
  virtual std::string page_address() const = 0;
  // Asks to close the window as its close button does: close-requested listeners and the page
  // are asked first, and either may keep it open.
  virtual void request_close() = 0;
};

}  // namespace skiff
