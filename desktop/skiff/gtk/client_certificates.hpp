#pragma once
// Servers that ask for a certificate that identifies the user (TLS client authentication):
// the engine's requests are answered with the certificate the user chose for the host this
// session, else with the user's choice (a token's certificate or a PKCS #12 file), and a
// token's PIN is asked when the token needs it.
#include <webkit2/webkit2.h>

#include <string>

namespace skiff::gtk {

void answer_certificate_requests(WebKitWebView* webview);

// Whether the web view's current load answered a certificate request of `failing_uri`'s host:
// a TLS failure after it is the server's refusal of what it got (no certificate, or one it
// does not accept). The host's chosen certificate is forgotten, so trying again asks again.
bool certificate_answer_refused(WebKitWebView* webview, const std::string& failing_uri);

}  // namespace skiff::gtk
