#pragma once
// Where a page call comes from: the local origin (the shell's own pages) or a remote URL.
#include <optional>
#include <string>
#include <vector>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::access {

enum class OriginKind { local, remote };

struct Origin {
  OriginKind kind;
  const skiff::Url& url;  // the call's origin URL
};

struct OriginRules {
  skiff::SchemeConvention convention = skiff::kPlatformSchemeConvention;
  // The custom scheme that serves the local origin ("skiff").
  std::string asset_scheme;
  // Every custom scheme registered with the web view (local origin and call endpoint).
  std::vector<std::string> custom_schemes;
  // Windows: the web view serves the custom schemes over https instead of http.
  bool use_https_scheme = false;
  // The application's own pages, when the build settings give them as a web address.
  std::optional<skiff::Url> frontend_url;
};

// Local when the URL is the local origin, can be written relative to the application's base
// address, or is served by another of the shell's custom schemes; remote otherwise. Hosts are
// compared whole, never by suffix or substring. On Windows a custom scheme's address is local
// only exactly as the web view serves it (scheme, host and default port): the engine sends every
// other "*.localhost" address to this machine's loopback interface, where any program may answer.
OriginKind classify_origin(const skiff::Url& url, const OriginRules& rules);

}  // namespace corvanta::access
