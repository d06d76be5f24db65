#include "skiff/gtk/user_content.hpp"

#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/bridge/page_scripts.hpp"
#include "skiff/core/names.hpp"
#include "skiff/gtk/document_url.hpp"

namespace skiff::gtk {

namespace {

constexpr char kChannelWorld[] = "skiff-channel";

// Kept by the content manager, which emits the messages; the web view may go first.
struct Channel {
  Channel(Runtime& runtime, WebKitWebView* webview, WebviewLabel label)
      : runtime(runtime), label(std::move(label)) {
    g_weak_ref_init(&webview_ref, webview);
  }
  ~Channel() { g_weak_ref_clear(&webview_ref); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  Runtime& runtime;
  GWeakRef webview_ref;
  WebviewLabel label;
};

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  auto webview = adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&channel->webview_ref)));
  if (!webview) return;
  // A message without a committed document to credit it to is dropped.
  auto origin = document_url(webview.get());
  if (!origin) return;

  GText text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::string message(text ? text.get() : "");

  Runtime& runtime = channel->runtime;
  std::string window = channel->label.window;
  bridge::handle_channel_message(runtime, message, *origin, channel->label,
                                 [&runtime, window](std::string script) {
                                   // The window (and its web view) may be gone by the time a
                                   // reply arrives.
                                   if (WindowHandle* target = runtime.window(window))
                                     target->evaluate_script(script);
                                 });
}

}  // namespace

GObjectRef<WebKitUserContentManager> user_content(const std::vector<std::string>& scripts) {
  auto content = adopt(webkit_user_content_manager_new());
  for (const auto& source : scripts) {
    GOwned<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  GOwned<WebKitUserScript, webkit_user_script_unref> channel(webkit_user_script_new_for_world(
      bridge::with_shared_names(kChannelWorldScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kChannelWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(content.get(), channel.get());
  return content;
}

void connect_message_channel(WebKitUserContentManager* content, WebKitWebView* webview,
                             Runtime& runtime, WebviewLabel label) {
  auto* channel = new Channel(runtime, webview, std::move(label));
  g_object_set_data_full(G_OBJECT(content), "skiff-message-channel", channel,
                         [](gpointer data) { delete static_cast<Channel*>(data); });
  std::string handler(names::kScriptMessageHandler);
  std::string signal = "script-message-received::" + handler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), channel);
  webkit_user_content_manager_register_script_message_handler_in_world(content, handler.c_str(),
                                                                       kChannelWorld);
}

}  // namespace skiff::gtk
