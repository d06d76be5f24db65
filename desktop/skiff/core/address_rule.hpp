#pragma once
// Whether an address is the shell's own: the one rule behind the navigation check, the requests
// the Windows host answers itself, the Linux scheme handlers and the admission of calls.
//
// The engines send every "*.localhost" name to this machine's loopback interface, where any
// program may answer. A page served from there that the shell took for its own would get the
// document-start scripts and be admitted as local; a page's Origin header never carries the user
// name or password of its address, so the admission cannot tell such a page from the local
// origin by itself. The rule therefore reads the parsed address (scheme, user info, host, port),
// never its text, and the shell answers every address it would call its own.
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/url.hpp"

namespace skiff {

enum class AddressKind {
  local_origin,  // the shell serves it: the application's pages
  endpoint,      // the shell serves it: the call endpoint
  // One of the shell's hosts in a form the shell does not answer (another scheme or port, a user
  // name or password, a trailing dot, a "*.localhost" name it does not serve), or text that is
  // no absolute address: never navigated to, never answered by anyone but the shell.
  shell_unserved,
  remote,  // every other address, "localhost" itself and the loopback addresses included
};

// The rule for one web view: how its engine reaches the shell's custom schemes.
class AddressRule {
 public:
  explicit AddressRule(bool use_https_scheme,
                       SchemeConvention convention = kPlatformSchemeConvention);

  AddressKind classify(const Url& address) const;
  AddressKind classify(std::string_view address) const;

  // "http://skiff.localhost" and "http://ipc.localhost" (Linux: "skiff://localhost", …).
  const std::string& local_origin() const { return local_origin_; }
  const std::string& endpoint_origin() const { return endpoint_origin_; }

  // Windows: the patterns of the requests the web view must hand the shell, "*" standing for any
  // run of characters: each served origin, also with any user name or password before its host,
  // which the engine would otherwise fetch from the loopback under the same Origin.
  std::vector<std::string> request_filters() const;

 private:
  AddressKind classify_windows(const Url& address) const;
  AddressKind classify_linux(const Url& address) const;

  SchemeConvention convention_;
  std::string served_scheme_;  // Windows: "http" or "https"
  std::string local_origin_;
  std::string endpoint_origin_;
};

// The kinds the shell answers itself.
inline bool is_served(AddressKind kind) {
  return kind == AddressKind::local_origin || kind == AddressKind::endpoint;
}

// A window may go anywhere but to a shell host the shell does not answer.
inline bool may_navigate(AddressKind kind) {
  return kind != AddressKind::shell_unserved;
}

// What the shell answers for a request it took that is none of its served addresses: 403 with a
// plain text, readable by no other origin. The request never goes on to the network.
HttpResponse unserved_address_response();

}  // namespace skiff
