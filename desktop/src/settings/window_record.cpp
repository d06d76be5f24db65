#include "settings/window_record.hpp"

namespace corvanta {

std::optional<WindowRecord> build_main_window_record(std::string_view erp_address,
                                                     std::string* error) {
  auto url = skiff::Url::parse(erp_address, error);
  if (!url) return std::nullopt;

  WindowRecord record;
  record.label = "main";
  record.create = true;
  record.url = ExternalAddress{std::move(*url)};
  record.drag_drop_enabled = true;
  record.center = true;
  record.width = 1440;
  record.height = 900;
  record.min_width = 1024;
  record.min_height = 700;
  record.title = "Corvanta ERP";
  record.zoom_hotkeys_enabled = false;
  record.use_https_scheme = false;
  // Every other field keeps the value of its declaration, which is this program's value.
  return record;
}

skiff::WindowSpec to_window_spec(const WindowRecord& record, std::string_view local_origin) {
  skiff::WindowSpec spec;
  spec.label = record.label;
  spec.create = record.create;
  if (const auto* external = std::get_if<ExternalAddress>(&record.url)) {
    spec.url = external->url;
  } else if (const auto* custom = std::get_if<CustomSchemeAddress>(&record.url)) {
    spec.url = custom->url;
  } else {
    const auto& page = std::get<LocalPage>(record.url);
    spec.url = *skiff::Url::parse(std::string(local_origin) + "/" + page.path);
  }
  spec.title = record.title;
  spec.x = record.x;
  spec.y = record.y;
  spec.width = record.width;
  spec.height = record.height;
  spec.min_width = record.min_width;
  spec.min_height = record.min_height;
  spec.max_width = record.max_width;
  spec.max_height = record.max_height;
  spec.center = record.center;
  spec.resizable = record.resizable;
  spec.maximizable = record.maximizable;
  spec.minimizable = record.minimizable;
  spec.closable = record.closable;
  spec.decorations = record.decorations;
  spec.focus = record.focus;
  spec.visible = record.visible;
  spec.fullscreen = record.fullscreen;
  spec.maximized = record.maximized;
  spec.skip_taskbar = record.skip_taskbar;
  spec.always_on_top = record.always_on_top;
  spec.theme = record.theme;
  spec.drag_drop_enabled = record.drag_drop_enabled;
  spec.zoom_hotkeys_enabled = record.zoom_hotkeys_enabled;
  spec.incognito = record.incognito;
  spec.javascript_disabled = record.javascript_disabled;
  spec.use_https_scheme = record.use_https_scheme;
  spec.devtools = record.devtools;
  spec.user_agent = record.user_agent;
  spec.additional_browser_args = record.additional_browser_args;
  spec.proxy_url = record.proxy_url;
  return spec;
}

}  // namespace corvanta
