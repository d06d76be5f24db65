#pragma once
// HTTP/1.1 messages as a browser exchanges them with its proxy: requests whose target is an
// absolute URL, answered with a length-delimited body on a connection that stays open.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "skiff/core/http.hpp"

namespace corvanta::e2e {

struct Incomplete {};
struct Malformed {
  std::string reason;
};

struct ParsedRequest {
  skiff::HttpRequest request;
  std::size_t length = 0;  // bytes of the buffer the request took
};

// The first request at the start of `buffer`: method, absolute URL, the headers as sent (the
// browser's hop-by-hop headers for the proxy left out) and the body of Content-Length bytes.
std::variant<ParsedRequest, Incomplete, Malformed> parse_request(std::string_view buffer);

// Status line with the reason phrase, the response's headers, its Content-Length and body.
std::string format_response(const skiff::HttpResponse& response);

// The host of an absolute http URL ("erp.example.test" for "http://erp.example.test:80/x").
std::optional<std::string> url_host(std::string_view url);

}  // namespace corvanta::e2e
