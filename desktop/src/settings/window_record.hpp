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

enum class TitleBarStyle { ordinary, transparent, overlay };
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

struct WindowRecord {
  std::string label;                                          // 1
  bool create = true;                                         // 2
  WindowAddress url;                                          // 3
  std::optional<std::string> user_agent;                      // 4
  bool drag_drop_enabled = true;                              // 5
  bool center = false;                                        // 6
  std::optional<double> x;                                    // 7
  std::optional<double> y;                                    // 8
  double width = 800;                                         // 9
  double height = 600;                                        // 10
  std::optional<double> min_width;                            // 11
  std::optional<double> min_height;                           // 12
  std::optional<double> max_width;                            // 13
  std::optional<double> max_height;                           // 14
  std::optional<PreventOverflow> prevent_overflow;            // 15
  bool resizable = true;                                      // 16
  bool maximizable = true;                                    // 17
  bool minimizable = true;                                    // 18
  bool closable = true;                                       // 19
  std::string title;                                          // 20
  bool fullscreen = false;                                    // 21
  bool focus = true;                                          // 22
  bool focusable = true;                                      // 23
  bool transparent = false;                                   // 24
  bool maximized = false;                                     // 25
  bool visible = true;                                        // 26
  bool decorations = true;                                    // 27
  bool always_on_bottom = false;                              // 28
  bool always_on_top = false;                                 // 29
  bool visible_on_all_workspaces = false;                     // 30
  bool content_protected = false;                             // 31
  bool skip_taskbar = false;                                  // 32
  std::optional<std::string> window_classname;                // 33
  std::optional<skiff::Theme> theme;                          // 34
  TitleBarStyle title_bar_style = TitleBarStyle::ordinary;    // 35
  std::optional<skiff::Position> traffic_light_position;      // 36
  bool hidden_title = false;                                  // 37
  bool accept_first_mouse = false;                            // 38
  std::optional<std::string> tabbing_identifier;              // 39
  std::optional<std::string> additional_browser_args;         // 40
  bool shadow = true;                                         // 41
  std::optional<WindowEffects> window_effects;                // 42
  bool incognito = false;                                     // 43
  std::optional<std::string> parent;                          // 44
  std::optional<skiff::Url> proxy_url;                        // 45
  bool zoom_hotkeys_enabled = false;                          // 46
  bool browser_extensions_enabled = false;                    // 47
  bool use_https_scheme = false;                              // 48
  std::optional<bool> devtools;                               // 49
  std::optional<std::array<std::uint8_t, 4>> background_color;  // 50
  std::optional<BackgroundThrottling> background_throttling;  // 51
  bool javascript_disabled = false;                           // 52
  bool allow_link_preview = true;                             // 53
  bool disable_input_accessory_view = false;                  // 54
  std::optional<std::string> data_directory;                  // 55
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;  // 56
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard; // 57
  std::optional<std::string> activity_name;                   // 58
  std::optional<std::string> created_by_activity_name;        // 59
  std::optional<std::string> requested_by_scene_identifier;   // 60
  bool general_autofill_enabled = true;                       // 61
};

// Builds the main window record with the ERP service's address `erp_address`; on a parse
// failure returns nothing and the parser's error in `error`.
std::optional<WindowRecord> build_main_window_record(std::string_view erp_address,
                                                     std::string* error);

// What the shell needs of a record to open the window.
skiff::WindowSpec to_window_spec(const WindowRecord& record, std::string_view local_origin);

}  // namespace corvanta
