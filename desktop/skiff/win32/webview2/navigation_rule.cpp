#include "skiff/win32/webview2/navigation_rule.hpp"

#include <algorithm>

#include "skiff/core/url.hpp"

namespace skiff::win32::webview2 {

namespace {

bool is_under_localhost(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  return host.ends_with(".localhost");
}

}  // namespace

bool may_navigate(std::string_view uri, const std::vector<std::string>& answered_origins) {
  auto url = Url::parse(uri);
  if (!url || !is_under_localhost(url->host())) return true;
  return std::find(answered_origins.begin(), answered_origins.end(), url->origin()) !=
         answered_origins.end();
}

}  // namespace skiff::win32::webview2
