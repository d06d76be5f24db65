#pragma once
// Pages' requests for notifications, location, camera and microphone (and, asked each time,
// screen sharing and the clipboard): the user's kept answer for the site, else a question.
// A request without an answer is denied. Other kinds keep the engine's own answer. A request
// is judged by the committed document's site, and refused while a main-frame navigation is
// pending (the engine's address then already names the next site).
#include <webkit2/webkit2.h>

#include <string>

namespace skiff::gtk {

// Keeps the context's answers in the file at `path` and tells each new page process the sites
// whose notifications the user allowed or blocked.
void keep_permission_answers(WebKitWebContext* context, const std::string& path);

// Answers the web view's requests and permission queries from the kept answers, or asks. A web
// view that keeps nothing (private) asks each time and keeps no answer.
void answer_permission_requests(WebKitWebView* webview);

}  // namespace skiff::gtk
