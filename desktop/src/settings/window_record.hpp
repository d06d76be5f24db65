#pragma once
// The main window record: the compiled-in description of the program's one window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "skiff/core/url.hpp"
#include "skiff/core/window.hpp"

namespace corvanta {

// The window's first address: an external URL, a page of the local origin, or another scheme.
struct ExternalAddress {
  skiff::Url url;
};
struct LocalPage {
  std::string path;
};
struct CustomSchemeAddress {
  skiff::Url url;
};
using WindowAddress = std::variant<ExternalAddress, LocalPage, CustomSchemeAddress>;

enum class ScrollBarStyle { standard, fluent_overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };

struct OverflowMargin {
  double width = 0;
  double height = 0;
};
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct WindowEffects {
  std::string effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<std::array<std::uint8_t, 4>> color;
};

// The fields in their documented order. Those that only other systems use (title-bar styles and
// buttons drawn in the content, window tabs, link previews, keyboard accessory bars, named web-data
// stores, mobile activities and scenes) are left out: they change nothing on Windows or Linux.
struct WindowRecord {
  std::string label;
  bool create = true;
  WindowAddress url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<skiff::Theme> theme;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<skiff::Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<std::array<std::uint8_t, 4>> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  std::optional<std::string> data_directory;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
  bool general_autofill_enabled = true;
};

// Builds the main window record with the ERP service's address `erp_address`; a refusal carries
// the URL parser's error.
skiff::Result<WindowRecord> build_main_window_record(std::string_view erp_address);

// What the shell needs of a record to open the window.
skiff::WindowSpec to_window_spec(const WindowRecord& record, std::string_view local_origin);

}  // namespace corvanta
