#include "skiff/core/url_host.hpp"

#include "skiff/core/ip_address.hpp"
#include "skiff/core/text_decoding.hpp"

namespace skiff {

namespace {

bool is_forbidden_host_char(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' ||
         std::string_view(" #/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

bool is_forbidden_domain_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_char(c) || byte <= 0x1f || c == '%' || byte == 0x7f;
}

char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool has_punycode_label(std::string_view domain) {
  for (;;) {
    if (domain.starts_with("xn--")) return true;
    const auto dot = domain.find('.');
    if (dot == std::string_view::npos) return false;
    domain.remove_prefix(dot + 1);
  }
}

// A name in ASCII, lower case. Names outside ASCII are refused rather than mapped: browsers map
// them by Unicode's IDNA tables (full-width letters and dots become ASCII ones, so a name can
// stand for a "*.localhost" one), and neither build links a library that does that mapping. For
// the same reason a label in its encoded "xn--" form is refused: it could not be checked.
Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string ascii;
  ascii.reserve(domain.size());
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return Failure{"a host outside ASCII"};
    ascii.push_back(to_lower(c));
  }
  if (has_punycode_label(ascii)) return Failure{"an internationalized host"};
  if (ascii.empty()) return Failure{"empty host"};
  return ascii;
}

}  // namespace

Result<std::string> parse_special_host(std::string_view host) {
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return Failure{"invalid IPv6 address"};
    return parse_ipv6(host.substr(1, host.size() - 2));
  }
  auto ascii = domain_to_ascii(percent_decode(host));
  if (!ascii) return ascii;
  for (char c : *ascii) {
    if (is_forbidden_domain_char(c)) return Failure{"invalid domain character"};
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// Kept as written; a "%" or a control is refused, so that the host is never read two ways.
Result<std::string> parse_opaque_host(std::string_view host) {
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return Failure{"invalid IPv6 address"};
    return parse_ipv6(host.substr(1, host.size() - 2));
  }
  for (char c : host) {
    if (is_forbidden_domain_char(c)) return Failure{"invalid domain character"};
  }
  return std::string(host);
}

}  // namespace skiff
