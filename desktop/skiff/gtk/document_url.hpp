#pragma once
// The address of the document a web view shows. The engine's own address property moves to a
// new address as soon as a navigation starts; this one changes only when the new document is
// committed, so a message posted by the old document is never credited to the new address.
#include <webkit2/webkit2.h>

#include <optional>

#include "skiff/core/url.hpp"

namespace skiff::gtk {

// Told by the web view's page events: a main-frame navigation started; a new document
// committed; the navigation ended without one (failed, stopped, turned into a download); the
// engine's address changed.
void navigation_started(WebKitWebView* webview);
void document_committed(WebKitWebView* webview);
void navigation_ended(WebKitWebView* webview);
void address_changed(WebKitWebView* webview);

// Whether a main-frame navigation has started and neither committed nor ended: the engine's
// address is then already the next document's, while the committed one still runs.
bool navigation_pending(WebKitWebView* webview);

// The committed document's address; nothing before the first commit or when it does not parse.
std::optional<Url> document_url(WebKitWebView* webview);

}  // namespace skiff::gtk
