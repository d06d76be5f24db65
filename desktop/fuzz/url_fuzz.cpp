// The URL parser behind Origin headers and document addresses: a parsed URL is normalised (lower
// case scheme; for special schemes a lower case host of printable ASCII; no default port), and
// printing it and parsing the print gives the same URL, so a check made on the parts holds for
// the text that goes on.
#include <string>

#include "invariant.hpp"
#include "skiff/core/url.hpp"

namespace {

bool has_upper_ascii(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool is_printable_ascii(std::string_view text) {
  for (char c : text)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvanta::fuzz;
  const std::string_view text = as_text(data, size);
  auto url = skiff::Url::parse(text);
  if (!url) {
    require(!url.error().empty(), "a refused URL has a reason", text);
    return 0;
  }
  require(!url->scheme().empty() && !has_upper_ascii(url->scheme()), "the scheme is lower case",
          url->scheme());
  if (url->is_special()) {
    require(!has_upper_ascii(url->host()), "a special URL's host is lower case", url->host());
    require(is_printable_ascii(url->host()), "a special URL's host is printable ASCII",
            url->host());
  }
  if (url->is_special() && url->scheme() != "file") {
    require(!url->host().empty(), "a special URL has a host", text);
    require(!url->path().empty() && url->path().front() == '/', "a special URL's path is absolute",
            text);
  }
  require(!url->port() || url->port() != skiff::default_port(url->scheme()),
          "a default port is dropped", text);

  const std::string printed = url->serialize();
  auto again = skiff::Url::parse(printed);
  require(again && *again == *url, "a printed URL parses to itself", printed);

  const std::string origin = url->origin();
  if (url->host().empty()) {
    require(origin == "null", "a URL without host has the opaque origin", origin);
  } else {
    auto parsed_origin = skiff::Url::parse(origin);
    require(parsed_origin && parsed_origin->scheme() == url->scheme() &&
                parsed_origin->host() == url->host() && parsed_origin->port() == url->port(),
            "an origin parses to the URL's scheme, host and port", origin);
  }
  return 0;
}
