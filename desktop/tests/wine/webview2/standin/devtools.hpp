#pragma once
// The page's side of Chromium's DevTools protocol, as far as closing a page goes: Page.enable,
// Page.close and the leave-page question's events. How the page answers each Page.close comes
// from the script, in order:
//   {"kind": "close_answers", "answers": [...]}
// with one answer per close: "closes" (no beforeunload handler: the page closes itself),
// "silent" (the call succeeds and nothing follows), "fails" (the call completes with an error),
// "refuses" (the call itself fails), "asks, leaves" (the question, then "Leave" and the page
// closes itself), "asks, stays late" (the question, answered "Stay" well after the host's
// time-out), "asks, never answered", "completes late, closes" (the call completes well after the
// host's time-out, then the page closes itself) and "asks, no browser handler" (the question with
// hasBrowserHandler false: nothing shows it, and the page waits for Page.handleJavaScriptDialog).
// Without an answer left a close is "closes".
//
// As the reference page of CallDevToolsProtocolMethod warns, calls may be processed out of
// order: calls sent back to back (before the host's loop turns) are processed last first.
// SKIFF_STANDIN_PAGE_ENABLE_DELAY_MS delays Page.enable's completion.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "page.hpp"

namespace standin {

HRESULT call_devtools_method(const std::shared_ptr<Page>& page, const std::string& method,
                             const std::string& parameters,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* done);

HRESULT devtools_event_receiver(const std::shared_ptr<Page>& page, const std::string& event,
                                ICoreWebView2DevToolsProtocolEventReceiver** receiver);

// Sets the answers to the coming closes.
void set_close_answers(Page& page, const nlohmann::json& answers);

}  // namespace standin
