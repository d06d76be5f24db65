#pragma once
// Absolute URLs: the window address, Origin headers and document addresses.
// A small parser of our own: the Windows build has no URL library to link, and the
// shell needs only absolute URLs split into their parts, never relative resolution. Scheme, user
// info, host and port are read as browsers read them; a host outside ASCII is refused (see
// url_host.hpp), never taken for another one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff {

class Url {
 public:
  // Parses an absolute URL; a refusal carries the reason.
  static Result<Url> parse(std::string_view text);

  const std::string& scheme() const { return scheme_; }  // lower case, without ":"
  bool has_authority() const { return has_authority_; }  // "//" followed the scheme
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::string& host() const { return host_; }            // lower case for special schemes
  std::optional<std::uint16_t> port() const { return port_; }  // absent when default
  std::optional<std::uint16_t> port_or_default() const;
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // True for http, https, ws, wss, ftp and file: the schemes with a host and a "/" path.
  bool is_special() const;

  // scheme "://" host [":" port], or "null" when there is no host.
  std::string origin() const;
  std::string serialize() const;

  friend bool operator==(const Url&, const Url&) = default;

 private:
  std::string scheme_;
  bool has_authority_ = false;
  std::string username_;
  std::string password_;
  std::string host_;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace skiff
