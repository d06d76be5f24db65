#include "skiff/core/address_rule.hpp"

#include "skiff/core/names.hpp"

namespace skiff {

namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";

bool has_user_info(const Url& address) {
  return !address.username().empty() || !address.password().empty();
}

// A name the engine resolves to the loopback interface by itself: "*.localhost", with or
// without the trailing dot of a fully qualified name.
bool is_under_localhost(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  return host.ends_with(kLocalhostSuffix);
}

// The schemes whose addresses the engine fetches over the network.
bool is_fetched(const Url& address) {
  return address.is_special() && address.scheme() != "file";
}

std::string windows_host(std::string_view scheme) {
  return std::string(scheme) + std::string(kLocalhostSuffix);
}

}  // namespace

AddressRule::AddressRule(bool use_https_scheme, SchemeConvention convention)
    : convention_(convention),
      served_scheme_(use_https_scheme ? "https" : "http"),
      local_origin_(custom_scheme_origin(names::kAssetScheme, use_https_scheme, convention)),
      endpoint_origin_(custom_scheme_origin(names::kIpcScheme, use_https_scheme, convention)) {}

std::vector<std::string> AddressRule::request_filters() const {
  std::vector<std::string> filters;
  for (const std::string& origin : {local_origin_, endpoint_origin_}) {
    const std::size_t authority = origin.find("://") + 3;
    filters.push_back(origin + "/*");
    filters.push_back(origin.substr(0, authority) + "*@" + origin.substr(authority) + "/*");
  }
  return filters;
}

AddressKind AddressRule::classify(std::string_view address) const {
  auto parsed = Url::parse(address);
  return parsed ? classify(*parsed) : AddressKind::shell_unserved;
}

AddressKind AddressRule::classify(const Url& address) const {
  return convention_ == SchemeConvention::linux_custom_scheme ? classify_linux(address)
                                                              : classify_windows(address);
}

// The runtime serves the custom schemes as http(s)://NAME.localhost on the default port; every
// other form of a "*.localhost" name goes to whatever listens on the loopback interface.
AddressKind AddressRule::classify_windows(const Url& address) const {
  if (!is_fetched(address) || !is_under_localhost(address.host())) return AddressKind::remote;
  const bool exact_form =
      address.scheme() == served_scheme_ && !address.port() && !has_user_info(address);
  if (exact_form && address.host() == windows_host(names::kAssetScheme))
    return AddressKind::local_origin;
  if (exact_form && address.host() == windows_host(names::kIpcScheme)) return AddressKind::endpoint;
  return AddressKind::shell_unserved;
}

// Each custom scheme is registered as itself and served as NAME://localhost; the engine hands
// every address of those schemes to the shell, which answers only that form.
AddressKind AddressRule::classify_linux(const Url& address) const {
  const bool asset = address.scheme() == names::kAssetScheme;
  if (!asset && address.scheme() != names::kIpcScheme) return AddressKind::remote;
  if (address.host() != kLocalhost || address.port() || has_user_info(address))
    return AddressKind::shell_unserved;
  return asset ? AddressKind::local_origin : AddressKind::endpoint;
}

HttpResponse unserved_address_response() {
  constexpr std::string_view text = "this address is not served";
  return {403, {{"Content-Type", "text/plain"}}, {text.begin(), text.end()}};
}

}  // namespace skiff
