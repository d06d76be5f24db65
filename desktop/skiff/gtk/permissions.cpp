#include "skiff/gtk/permissions.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/url.hpp"
#include "skiff/gtk/document_url.hpp"
#include "skiff/gtk/permission_question.hpp"
#include "skiff/gtk/permission_store.hpp"

namespace skiff::gtk {

namespace {

constexpr const char* kStoreKey = "skiff-permission-store";

struct Wish {
  std::string words;                // as the question names it
  std::vector<Capability> kept_as;  // the answers it is kept as; none: asked each time
};

// What the page asks for; nothing for kinds the engine answers itself.
std::optional<Wish> wish_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media))
      return Wish{"share your screen", {}};
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video)
      return Wish{"use your camera and microphone", {Capability::camera, Capability::microphone}};
    if (video) return Wish{"use your camera", {Capability::camera}};
    if (audio) return Wish{"use your microphone", {Capability::microphone}};
    return std::nullopt;
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return Wish{"know your location", {Capability::geolocation}};
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return Wish{"show notifications", {Capability::notifications}};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Wish{"read your clipboard", {}};
  return std::nullopt;
}

// The permission query names of the Permissions API.
std::optional<Capability> queried_capability(const char* name) {
  std::string_view queried(name ? name : "");
  if (queried == "notifications") return Capability::notifications;
  if (queried == "geolocation") return Capability::geolocation;
  if (queried == "camera") return Capability::camera;
  if (queried == "microphone") return Capability::microphone;
  return std::nullopt;
}

PermissionStore* store_of(WebKitWebView* webview) {
  if (webkit_web_view_is_ephemeral(webview)) return nullptr;
  return static_cast<PermissionStore*>(
      g_object_get_data(G_OBJECT(webkit_web_view_get_context(webview)), kStoreKey));
}

// As browsers name a site: its host, with the port when it is not the scheme's default; the
// whole origin for other schemes.
std::string site_name(const Url& url) {
  if (url.scheme() != "https" && url.scheme() != "http") return url.origin();
  return url.port() ? url.host() + ":" + std::to_string(*url.port()) : url.host();
}

// Allow when every capability is allowed, block when any is blocked; else ask.
std::optional<Answer> kept_answer(const PermissionStore& store, const std::string& origin,
                                  const std::vector<Capability>& capabilities) {
  if (capabilities.empty()) return std::nullopt;
  bool all_allowed = true;
  for (Capability capability : capabilities) {
    auto answer = store.answer(origin, capability);
    if (answer == Answer::block) return Answer::block;
    if (!answer) all_allowed = false;
  }
  return all_allowed ? std::optional(Answer::allow) : std::nullopt;
}

void answer_request(WebKitPermissionRequest* request, std::optional<Answer> answer) {
  if (answer == Answer::allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const auto& origin : origins)
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  return list;
}

void free_security_origin(gpointer origin) {
  webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
}

// Page processes started from now on know these sites' answers without a request.
void tell_notification_answers(WebKitWebContext* context) {
  auto* store = static_cast<PermissionStore*>(g_object_get_data(G_OBJECT(context), kStoreKey));
  if (!store) return;
  GList* allowed = security_origins(store->origins(Capability::notifications, Answer::allow));
  GList* blocked = security_origins(store->origins(Capability::notifications, Answer::block));
  webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
  g_list_free_full(allowed, free_security_origin);
  g_list_free_full(blocked, free_security_origin);
}

gboolean on_permission_request(WebKitWebView* webview, WebKitPermissionRequest* request, gpointer) {
  auto wish = wish_of(request);
  if (!wish) return FALSE;
  // The engine's address already names the next document while a navigation is pending, and the
  // request may come from the document still shown: it is refused, and the page may ask again
  // once its document is there.
  if (navigation_pending(webview)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  auto url = document_url(webview);
  std::string origin = url ? url->origin() : "";
  PermissionStore* store = url && !url->host().empty() ? store_of(webview) : nullptr;
  if (store) {
    if (auto answer = kept_answer(*store, origin, wish->kept_as)) {
      answer_request(request, answer);
      return TRUE;
    }
  }

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(webview));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  bool keep = store && !wish->kept_as.empty();
  // The question holds the request until it is answered; the store and the context live as
  // long as the process.
  std::shared_ptr<WebKitPermissionRequest> held(retain(request).release(), g_object_unref);
  WebKitWebContext* context = webkit_web_view_get_context(webview);
  ask_permission(parent, url ? site_name(*url) : "This page", wish->words, keep,
                 [held, store = keep ? store : nullptr, origin, kept_as = wish->kept_as,
                  context](std::optional<Answer> answer) {
                   answer_request(held.get(), answer);
                   if (!answer || !store) return;
                   for (Capability capability : kept_as)
                     store->remember(origin, capability, *answer);
                   tell_notification_answers(context);
                 });
  return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* webview, WebKitPermissionStateQuery* query,
                                   gpointer) {
  auto capability = queried_capability(webkit_permission_state_query_get_name(query));
  if (!capability) return FALSE;
  WebKitPermissionState state = WEBKIT_PERMISSION_STATE_PROMPT;
  if (PermissionStore* store = store_of(webview)) {
    GText origin(
        webkit_security_origin_to_string(webkit_permission_state_query_get_security_origin(query)));
    auto answer = origin ? store->answer(origin.get(), *capability) : std::nullopt;
    if (answer == Answer::allow) state = WEBKIT_PERMISSION_STATE_GRANTED;
    if (answer == Answer::block) state = WEBKIT_PERMISSION_STATE_DENIED;
  }
  webkit_permission_state_query_finish(query, state);
  return TRUE;
}

}  // namespace

void keep_permission_answers(WebKitWebContext* context, const std::string& path) {
  // The context lives as long as the process, and with it the store.
  g_object_set_data_full(G_OBJECT(context), kStoreKey, new PermissionStore(path),
                         [](gpointer store) { delete static_cast<PermissionStore*>(store); });
  g_signal_connect(context, "initialize-notification-permissions",
                   G_CALLBACK(tell_notification_answers), nullptr);
}

void answer_permission_requests(WebKitWebView* webview) {
  g_signal_connect(webview, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(webview, "query-permission-state", G_CALLBACK(on_query_permission_state),
                   nullptr);
}

}  // namespace skiff::gtk
