#pragma once
// Where a page call comes from: the local origin (the shell's own pages) or a remote URL.
#include <optional>

#include "skiff/core/address_rule.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::access {

enum class OriginKind { local, remote };

struct Origin {
  OriginKind kind;
  const skiff::Url& url;  // the call's origin URL
};

struct OriginRules {
  // How the web views reach the shell's custom schemes.
  skiff::AddressRule shell{false};
  // The application's own pages, when the build settings give them as a web address.
  std::optional<skiff::Url> frontend_url;
};

// Local when the shell itself serves the URL (its local origin or its call endpoint, exactly as
// the web view serves them) or when it has the frontend address's scheme, host and port; remote
// otherwise. An address with a user name or password is never local.
OriginKind classify_origin(const skiff::Url& url, const OriginRules& rules);

}  // namespace corvanta::access
