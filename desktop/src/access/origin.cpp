#include "access/origin.hpp"

#include <algorithm>
#include <string_view>

namespace corvanta::access {

namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_custom_scheme(const OriginRules& rules, std::string_view name) {
  return std::find(rules.custom_schemes.begin(), rules.custom_schemes.end(), name) !=
         rules.custom_schemes.end();
}

bool same_scheme_host_port(const skiff::Url& a, const skiff::Url& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port_or_default() == b.port_or_default();
}

// Windows: the runtime serves custom schemes as http(s)://NAME.localhost, on the default port.
bool is_served_custom_scheme(const skiff::Url& url, const OriginRules& rules) {
  const std::string_view served_scheme = rules.use_https_scheme ? "https" : "http";
  const std::string& host = url.host();
  if (url.scheme() != served_scheme || url.port() || !host.ends_with(kLocalhostSuffix)) {
    return false;
  }
  const std::string_view name =
      std::string_view(host).substr(0, host.size() - kLocalhostSuffix.size());
  return name == rules.asset_scheme || is_custom_scheme(rules, name);
}

OriginKind classify_windows(const skiff::Url& url, const OriginRules& rules) {
  if (is_served_custom_scheme(url, rules)) return OriginKind::local;
  // Without a frontend address the base is the local origin itself, covered above.
  if (rules.frontend_url && same_scheme_host_port(url, *rules.frontend_url))
    return OriginKind::local;
  return OriginKind::remote;
}

// Linux: each custom scheme is registered as itself and served as NAME://localhost.
OriginKind classify_linux(const skiff::Url& url, const OriginRules& rules) {
  if (url.scheme() == rules.asset_scheme && url.host() == kLocalhost) return OriginKind::local;
  if (rules.frontend_url && same_scheme_host_port(url, *rules.frontend_url))
    return OriginKind::local;
  if (url.host() == kLocalhost && is_custom_scheme(rules, url.scheme())) return OriginKind::local;
  return OriginKind::remote;
}

}  // namespace

OriginKind classify_origin(const skiff::Url& url, const OriginRules& rules) {
  if (rules.convention == skiff::SchemeConvention::linux_custom_scheme)
    return classify_linux(url, rules);
  return classify_windows(url, rules);
}

}  // namespace corvanta::access
