#include "skiff/gtk/settings.hpp"

namespace skiff::gtk {

GObjectRef<WebKitSettings> webview_settings(const WindowSpec& window_spec) {
  auto settings = adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_javascript(s, !window_spec.javascript_disabled);
  // Without developer extras there is no inspector: no key opens it and the context menu
  // has no item for it.
  webkit_settings_set_enable_developer_extras(s, window_spec.devtools.value_or(false));
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  // getUserMedia() exists, so camera and microphone requests reach the permission prompt.
  webkit_settings_set_enable_media_stream(s, TRUE);
  if (window_spec.user_agent) webkit_settings_set_user_agent(s, window_spec.user_agent->c_str());
  return settings;
}

GObjectRef<WebKitWebsitePolicies> webview_policies() {
  return adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
}

}  // namespace skiff::gtk
