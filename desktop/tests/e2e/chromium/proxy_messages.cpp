#include "proxy_messages.hpp"

#include <cctype>
#include <charconv>

#include "skiff/core/url.hpp"

namespace corvanta::e2e {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Headers meant for the proxy itself, which a web view's request handler never sees.
bool is_for_the_proxy(std::string_view name) {
  return equals_ignoring_case(name, "Proxy-Connection") ||
         equals_ignoring_case(name, "Connection") || equals_ignoring_case(name, "Keep-Alive");
}

}  // namespace

std::variant<ParsedRequest, Incomplete, Malformed> parse_request(std::string_view buffer) {
  const std::size_t head_end = buffer.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return Incomplete{};
  std::string_view head = buffer.substr(0, head_end);

  const std::size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  const std::size_t first_space = line.find(' ');
  const std::size_t last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || last_space == first_space)
    return Malformed{"bad request line"};

  ParsedRequest parsed;
  parsed.request.method = std::string(line.substr(0, first_space));
  parsed.request.url = std::string(line.substr(first_space + 1, last_space - first_space - 1));

  std::size_t content_length = 0;
  std::string_view rest =
      line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    std::string_view header = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) return Malformed{"bad header line"};
    std::string_view name = header.substr(0, colon);
    std::string_view value = trimmed(header.substr(colon + 1));
    if (equals_ignoring_case(name, "Transfer-Encoding")) return Malformed{"chunked body"};
    if (equals_ignoring_case(name, "Content-Length")) {
      auto [end_of_number, error] =
          std::from_chars(value.data(), value.data() + value.size(), content_length);
      if (error != std::errc{} || end_of_number != value.data() + value.size())
        return Malformed{"bad Content-Length"};
    }
    if (!is_for_the_proxy(name))
      parsed.request.headers.push_back({std::string(name), std::string(value)});
  }

  const std::size_t body_start = head_end + 4;
  if (buffer.size() - body_start < content_length) return Incomplete{};
  parsed.request.body.assign(buffer.begin() + body_start,
                             buffer.begin() + body_start + content_length);
  parsed.length = body_start + content_length;
  return parsed;
}

std::string format_response(const skiff::HttpResponse& response) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     std::string(skiff::reason_phrase(response.status)) + "\r\n";
  for (const auto& header : response.headers) text += header.name + ": " + header.value + "\r\n";
  text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
  text.append(response.body.begin(), response.body.end());
  return text;
}

std::optional<std::string> url_host(std::string_view url) {
  auto parsed = skiff::Url::parse(url);
  if (!parsed || parsed->scheme() != "http") return std::nullopt;
  return parsed->host();
}

}  // namespace corvanta::e2e
