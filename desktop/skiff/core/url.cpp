#include "skiff/core/url.hpp"

#include <algorithm>
#include <array>

#include "skiff/core/text_decoding.hpp"
#include "skiff/core/url_host.hpp"

namespace skiff {

namespace {

constexpr std::array<std::string_view, 6> kSpecialSchemes = {"http", "https", "ws",
                                                             "wss",  "ftp",   "file"};

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Leading and trailing C0 controls and spaces are ignored, and tabs and newlines anywhere, as
// browsers do; an ill-formed UTF-8 sequence stands for U+FFFD.
std::string prepare(std::string_view text) {
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') kept.push_back(c);
  }
  return utf8_lossy(kept);
}

void append_port(std::string& text, std::optional<std::uint16_t> port) {
  if (!port) return;
  text.push_back(':');
  text += std::to_string(*port);
}

// The characters written as "%XX" in each part of a URL; every byte outside printable ASCII is.
constexpr std::string_view kFragmentSet = " \"<>`";
constexpr std::string_view kQuerySet = " \"#<>";
constexpr std::string_view kSpecialQuerySet = " \"#<>'";
constexpr std::string_view kPathSet = " \"#<>?`{}^";
constexpr std::string_view kUserinfoSet = " \"#<>?`{}^/:;=@[\\]|";
constexpr std::string_view kOpaquePathSet = "";

std::string percent_encode(std::string_view text, std::string_view set) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x1f && byte < 0x7f && set.find(c) == std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    out.push_back("0123456789ABCDEF"[byte >> 4]);
    out.push_back("0123456789ABCDEF"[byte & 0xf]);
  }
  return out;
}

// The scheme, lower case, taken off `text` with its ":".
Result<std::string> take_scheme(std::string_view& text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
    return Failure{"relative URL without a base"};
  }
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
      return Failure{"relative URL without a base"};
    }
    scheme.push_back(to_lower(c));
  }
  text.remove_prefix(colon + 1);
  return scheme;
}

// Cuts what follows the first `mark` off `text` into `part`.
void cut_part(std::string_view& text, char mark, std::optional<std::string>& part,
              std::string_view encode_set) {
  auto at = text.find(mark);
  if (at == std::string_view::npos) return;
  part = percent_encode(text.substr(at + 1), encode_set);
  text = text.substr(0, at);
}

// The authority, taken off `text`: what runs to the next separator. A special URL's authority
// follows its scheme after any number of "/" and "\\", none included ("http:host" too);
// another scheme has one only after "//".
std::optional<std::string_view> take_authority(std::string_view& text, std::string_view scheme,
                                               bool special) {
  auto is_separator = [special](char c) { return c == '/' || (special && c == '\\'); };
  if (special && scheme != "file") {
    while (!text.empty() && is_separator(text.front())) text.remove_prefix(1);
  } else if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    text.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  std::size_t end = 0;
  while (end < text.size() && !is_separator(text[end])) ++end;
  std::string_view authority = text.substr(0, end);
  text.remove_prefix(end);
  return authority;
}

struct HostAndPort {
  std::string_view host;
  std::optional<std::string_view> port;  // without its ":"
};

// The host runs to the first ":" outside brackets.
HostAndPort split_host_and_port(std::string_view authority) {
  bool in_brackets = false;
  for (std::size_t at = 0; at < authority.size(); ++at) {
    const char c = authority[at];
    if (c == '[') in_brackets = true;
    if (c == ']') in_brackets = false;
    if (c == ':' && !in_brackets) return {authority.substr(0, at), authority.substr(at + 1)};
  }
  return {authority, std::nullopt};
}

Result<std::optional<std::uint16_t>> parse_port(std::string_view port) {
  if (port.empty()) return std::optional<std::uint16_t>{};
  std::uint32_t value = 0;
  for (char c : port) {
    if (!is_digit(c)) return Failure{"invalid port number"};
    value = value * 10 + std::uint32_t(c - '0');
    if (value > 65535) return Failure{"invalid port number"};
  }
  return std::optional<std::uint16_t>{std::uint16_t(value)};
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const {
  return std::find(kSpecialSchemes.begin(), kSpecialSchemes.end(), scheme_) !=
         kSpecialSchemes.end();
}

std::optional<std::uint16_t> Url::port_or_default() const {
  return port_ ? port_ : default_port(scheme_);
}

Result<Url> Url::parse(std::string_view input) {
  const std::string prepared = prepare(input);
  std::string_view text = prepared;

  Url url;
  auto scheme = take_scheme(text);
  if (!scheme) return Failure{std::move(scheme).error()};
  url.scheme_ = std::move(*scheme);
  const bool special = url.is_special();
  const bool needs_host = special && url.scheme_ != "file";

  // Fragment and query are cut first; what remains is the authority and the path.
  cut_part(text, '#', url.fragment_, kFragmentSet);
  cut_part(text, '?', url.query_, special ? kSpecialQuerySet : kQuerySet);

  if (auto authority = take_authority(text, url.scheme_, special)) {
    url.has_authority_ = true;
    // A file URL's authority is its host alone: no user info, no port.
    const bool file = url.scheme_ == "file";
    if (auto at = authority->rfind('@'); !file && at != std::string_view::npos) {
      std::string_view userinfo = authority->substr(0, at);
      authority->remove_prefix(at + 1);
      if (authority->empty()) return Failure{"empty host"};
      auto split = userinfo.find(':');
      url.username_ = percent_encode(userinfo.substr(0, split), kUserinfoSet);
      if (split != std::string_view::npos)
        url.password_ = percent_encode(userinfo.substr(split + 1), kUserinfoSet);
    }
    const HostAndPort parts =
        file ? HostAndPort{*authority, std::nullopt} : split_host_and_port(*authority);
    if (parts.host.empty() && (needs_host || parts.port)) return Failure{"empty host"};
    if (!parts.host.empty()) {
      auto host = special ? parse_special_host(parts.host) : parse_opaque_host(parts.host);
      if (!host) return Failure{std::move(host).error()};
      url.host_ = std::move(*host);
    }
    if (file && url.host_ == "localhost") url.host_.clear();
    auto port = parse_port(parts.port.value_or(""));
    if (!port) return Failure{std::move(port).error()};
    if (*port && default_port(url.scheme_) != **port) url.port_ = *port;
  } else if (needs_host) {
    return Failure{"empty host"};
  }

  std::string path;
  path.reserve(text.size() + 1);
  for (char c : text) path.push_back(special && c == '\\' ? '/' : c);
  const bool opaque = !special && !url.has_authority_ && !path.starts_with('/');
  url.path_ = percent_encode(path, opaque ? kOpaquePathSet : kPathSet);
  if (special && url.path_.empty()) url.path_.push_back('/');
  return url;
}

std::string Url::origin() const {
  if (host_.empty()) return "null";
  std::string text = scheme_ + "://" + host_;
  append_port(text, port_);
  return text;
}

std::string Url::serialize() const {
  std::string text = scheme_ + ":";
  if (has_authority_) {
    text += "//";
    if (!username_.empty() || !password_.empty()) {
      text += username_;
      if (!password_.empty()) text.append(":").append(password_);
      text += "@";
    }
    text += host_;
    append_port(text, port_);
  }
  text += path_;
  if (query_) text.append("?").append(*query_);
  if (fragment_) text.append("#").append(*fragment_);
  return text;
}

}  // namespace skiff
