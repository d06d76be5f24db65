#pragma once
// The web view's page events, translated once from the runtime's ContentLoading,
// NavigationCompleted and ProcessFailed (one handler each) and handed to the core's stream; the
// host obeys its answer. The runtime says when the page stops responding, again every few
// seconds, but not when it responds again: a script run in the page completes only then, which
// says it.
#include <functional>

#include "skiff/core/page_events.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

struct PageEventHost {
  // A new document: the host completes the requests the old one left held.
  std::function<void()> document_ended;
  // What the stream answered; asked from within the runtime's event.
  std::function<void(const PageReaction&)> obey;
};

// Hands an event of the host's own (the user's answer, a check the stream asked for) to the
// web view's stream, whose answer the host obeys as any other.
using PageEventFeed = std::function<void(const PageEvent&)>;

// `opened_at`: the address the web view is navigated to first. Fails with the first failed
// subscription's result.
Result<PageEventFeed, HRESULT> report_page_events(ICoreWebView2* webview, Runtime& runtime,
                                                  const WebviewLabel& label, const Url& opened_at,
                                                  PageEventHost host);

}  // namespace skiff::win32::webview2
