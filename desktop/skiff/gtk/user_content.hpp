#pragma once
// What the shell puts into every document of a web view: the document-start scripts, in
// order, and the page bridge's message channel.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// The page's window.ipc (channel.js beside this header): it hands each message, as a DOM event,
// to the channel's own script world (channel_world.js), whose script posts it to the script
// message handler that connect_message_channel registers in that world alone. The engine does
// not say which frame posted a message; as only the top document runs a script in that world
// and a frame's own scripts cannot reach its handler, every message is the top document's.
extern const std::string_view kChannelScript;
extern const std::string_view kChannelWorldScript;

// The scripts run at the start of every top-level document, before the page's own scripts, and
// the channel's script in its world.
GObjectRef<WebKitUserContentManager> user_content(const std::vector<std::string>& scripts);

// Messages that the top document posts on the channel go to the page bridge, credited to the
// document's committed address; replies run as scripts in the page.
void connect_message_channel(WebKitUserContentManager* content, WebKitWebView* webview,
                             Runtime& runtime, WebviewLabel label);

}  // namespace skiff::gtk
