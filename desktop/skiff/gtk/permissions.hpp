#pragma once
// Camera, microphone, location, notification and clipboard requests of pages: a native prompt
// asks the user, who allows or denies. Other kinds keep the engine's own answer.
#include <webkit2/webkit2.h>

namespace skiff::gtk {

void prompt_for_permissions(WebKitWebView* webview);

}  // namespace skiff::gtk
