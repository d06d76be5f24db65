// Reads one address a line, written in hex (so that any byte can be given), and prints how
// skiff::Url reads it as one JSON line: its scheme, user name, password, host and port, or the
// reason it is refused.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "skiff/core/url.hpp"

namespace {

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes.push_back(char(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto url = skiff::Url::parse(from_hex(line));
    nlohmann::json out;
    if (url) {
      out = {{"scheme", url->scheme()},
             {"username", url->username()},
             {"password", url->password()},
             {"host", url->host()},
             {"port", url->port() ? nlohmann::json(*url->port()) : nlohmann::json()}};
    } else {
      out = {{"failure", url.error()}};
    }
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
}
