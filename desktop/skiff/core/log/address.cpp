#include "skiff/core/log/address.hpp"

namespace skiff::log {

std::string loggable_address(const Url& url) {
  std::string text = url.scheme();
  text.push_back(':');
  if (url.has_authority()) {
    text.append("//").append(url.host());
    if (url.port()) text.append(":").append(std::to_string(*url.port()));
  }
  // The path of an address without a host ("mailto:someone@example.com", "data:...") is its
  // content, and a file address names a file of the user.
  if (url.has_authority() && url.scheme() != "file") text += url.path();
  return text;
}

std::string loggable_address(std::string_view text) {
  auto url = Url::parse(text);
  return url ? loggable_address(*url) : std::string("(not an address)");
}

}  // namespace skiff::log
