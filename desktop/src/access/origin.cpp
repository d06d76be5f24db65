#include "access/origin.hpp"

namespace corvanta::access {

namespace {

bool is_frontend(const skiff::Url& url, const std::optional<skiff::Url>& frontend) {
  return frontend && url.username().empty() && url.password().empty() &&
         url.scheme() == frontend->scheme() && url.host() == frontend->host() &&
         url.port_or_default() == frontend->port_or_default();
}

}  // namespace

OriginKind classify_origin(const skiff::Url& url, const OriginRules& rules) {
  if (skiff::is_served(rules.shell.classify(url)) || is_frontend(url, rules.frontend_url))
    return OriginKind::local;
  return OriginKind::remote;
}

}  // namespace corvanta::access
