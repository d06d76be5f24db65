#include "settings/window_record.hpp"

namespace corvanta {

skiff::Result<WindowRecord> build_main_window_record(std::string_view erp_address) {
  auto url = skiff::Url::parse(erp_address);
  if (!url) return skiff::Failure{std::move(url).error()};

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
  skiff::WindowSpec window_spec;
  window_spec.label = record.label;
  window_spec.create = record.create;
  if (const auto* external = std::get_if<ExternalAddress>(&record.url)) {
    window_spec.url = external->url;
    // The service's window shows a page of its own when the service cannot be reached.
    window_spec.connection_page =
        *skiff::Url::parse(std::string(local_origin) + "/connection.html");
  } else if (const auto* custom = std::get_if<CustomSchemeAddress>(&record.url)) {
    window_spec.url = custom->url;
  } else {
    const auto& page = std::get<LocalPage>(record.url);
    window_spec.url = *skiff::Url::parse(std::string(local_origin) + "/" + page.path);
  }
  window_spec.title = record.title;
  window_spec.x = record.x;
  window_spec.y = record.y;
  window_spec.width = record.width;
  window_spec.height = record.height;
  window_spec.min_width = record.min_width;
  window_spec.min_height = record.min_height;
  window_spec.max_width = record.max_width;
  window_spec.max_height = record.max_height;
  window_spec.center = record.center;
  window_spec.resizable = record.resizable;
  window_spec.maximizable = record.maximizable;
  window_spec.minimizable = record.minimizable;
  window_spec.closable = record.closable;
  window_spec.decorations = record.decorations;
  window_spec.focus = record.focus;
  window_spec.visible = record.visible;
  window_spec.fullscreen = record.fullscreen;
  window_spec.maximized = record.maximized;
  window_spec.skip_taskbar = record.skip_taskbar;
  window_spec.always_on_top = record.always_on_top;
  window_spec.theme = record.theme;
  window_spec.drag_drop_enabled = record.drag_drop_enabled;
  window_spec.zoom_hotkeys_enabled = record.zoom_hotkeys_enabled;
  window_spec.incognito = record.incognito;
  window_spec.javascript_disabled = record.javascript_disabled;
  window_spec.use_https_scheme = record.use_https_scheme;
  window_spec.devtools = record.devtools;
  window_spec.user_agent = record.user_agent;
  window_spec.additional_browser_args = record.additional_browser_args;
  window_spec.proxy_url = record.proxy_url;
  return window_spec;
}

}  // namespace corvanta
