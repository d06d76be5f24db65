#pragma once
// Requests and responses that cross a custom scheme of the web view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff {

struct Header {
  std::string name;
  std::string value;
};

using Headers = std::vector<Header>;

// First header of that name, compared without regard to letter case.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name);

// The standard reason phrase of a status ("OK", "Method Not Allowed"); empty for others.
std::string_view reason_phrase(int status);

struct HttpRequest {
  std::string method;
  std::string url;
  Headers headers;
  std::vector<std::uint8_t> body;
};

struct HttpResponse {
  int status = 200;
  Headers headers;
  std::vector<std::uint8_t> body;
};

}  // namespace skiff
