#pragma once
// What a page asks of the shell through its web view: navigations, channel messages and the
// requests the shell's filters take (the local origin, the call endpoint, the shell's hosts'
// forms it does not serve). Each is called from the runtime's event, on the window thread.
#include <memory>

#include "skiff/core/address_rule.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"
#include "skiff/win32/webview2/reply_routes.hpp"

namespace skiff::win32::webview2 {

// No plug-in of this shell vetoes a navigation; the shell itself refuses the forms of its own
// hosts that it does not answer.
void refuse_unserved_navigation(const AddressRule& rule,
                                ICoreWebView2NavigationStartingEventArgs& args);

// A channel message, with the sender's address, to the page bridge.
void route_web_message(Runtime& runtime, const WebviewLabel& label, ReplyRoutes& replies,
                       ICoreWebView2WebMessageReceivedEventArgs& args);

// Answers the request at once, or holds it for the call endpoint's later answer; a remote
// address that a filter's wildcard took is left to the network.
void route_resource_request(Runtime& runtime, const WebviewLabel& label, const AddressRule& rule,
                            ICoreWebView2Environment& environment, ReplyRoutes& replies,
                            ICoreWebView2WebResourceRequestedEventArgs& args);

// Subscribes the four events above on `webview` (a new window, asked for by a page, is never
// opened) and asks for the requests of the shell's filters. Messages and requests are routed
// while `replies` lives: the host lets go of it when the web view closes, which may happen while
// an event is under way. Fails with the first failure's HRESULT.
Result<void, HRESULT> subscribe_page_requests(ICoreWebView2& webview, Runtime& runtime,
                                              const WebviewLabel& label, const AddressRule& rule,
                                              ComPtr<ICoreWebView2Environment> environment,
                                              std::weak_ptr<ReplyRoutes> replies);

}  // namespace skiff::win32::webview2
