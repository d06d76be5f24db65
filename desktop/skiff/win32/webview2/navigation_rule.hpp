#pragma once
// Which addresses the web view may navigate to. The engine sends every "*.localhost" address to
// this machine's loopback interface, where any program may answer, and a page there would get
// the shell's document-start scripts; only the shell's own addresses under that name are
// answered by the shell itself.
#include <string>
#include <string_view>
#include <vector>

namespace skiff::win32::webview2 {

// False for an address whose host is a name under ".localhost" (a trailing dot included) and
// whose origin is none of `answered_origins` (exact scheme, host and port: "http://skiff.localhost"
// answers no other port); true for every other address.
bool may_navigate(std::string_view uri, const std::vector<std::string>& answered_origins);

}  // namespace skiff::win32::webview2
