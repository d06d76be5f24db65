#include "updates/feed.hpp"

#include <algorithm>
#include <array>

#include "skiff/core/bridge/json_text.hpp"

namespace corvanta::updates {

namespace {

// localhost, [::1] or a dotted IPv4 address in 127.0.0.0/8.
bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  int parts = 0;
  for (std::size_t start = 0; start <= host.size(); ++parts) {
    auto dot = std::min(host.find('.', start), host.size());
    auto part = host.substr(start, dot - start);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255 || (parts == 0 && value != 127)) return false;
    start = dot + 1;
  }
  return parts == 4;
}

skiff::Result<skiff::Url> check_address(std::string_view text, Transport transport,
                                        std::string_view what) {
  auto address = skiff::Url::parse(text);
  if (!address) return skiff::Failure{std::string(what) + " is no address: " + address.error()};
  bool plain_loopback = transport == Transport::loopback_http_too && address->scheme() == "http" &&
                        is_loopback_host(address->host());
  if (address->scheme() != "https" && !plain_loopback)
    return skiff::Failure{std::string(what) + " is not HTTPS"};
  if (address->host().empty()) return skiff::Failure{std::string(what) + " has no host"};
  if (!address->username().empty() || !address->password().empty())
    return skiff::Failure{std::string(what) + " carries a user name or password"};
  if (address->fragment()) return skiff::Failure{std::string(what) + " carries a fragment"};
  return address;
}

bool is_lower_hex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

skiff::Result<skiff::Url> check_feed_address(std::string_view text, Transport transport) {
  return check_address(text, transport, "the feed address");
}

skiff::Result<Feed> read_feed(std::string_view body, const skiff::Url& feed_address,
                              Transport transport) {
  if (body.size() > kMaxFeedSize) return skiff::Failure{"the feed is larger than 64 KiB"};
  auto json = skiff::bridge::read_json(body);
  if (!json) return skiff::Failure{"the feed is not JSON: " + json.error()};
  if (!json->is_object()) return skiff::Failure{"the feed is not a JSON object"};
  static constexpr std::array<std::string_view, 5> kFields = {"version", "url", "size", "sha256",
                                                              "notes"};
  for (const auto& [key, value] : json->items()) {
    bool known = false;
    for (auto field : kFields) known = known || key == field;
    if (!known) return skiff::Failure{"the feed has an unknown field \"" + key + "\""};
  }
  for (auto field : kFields) {
    auto value = json->find(field);
    if (value == json->end())
      return skiff::Failure{"the feed has no field \"" + std::string(field) + "\""};
    bool typed = field == "size" ? value->is_number_unsigned() : value->is_string();
    if (!typed)
      return skiff::Failure{"the feed's \"" + std::string(field) + "\" is not " +
                            (field == "size" ? "a whole number" : "a string")};
  }

  Feed feed;
  auto version = parse_semver((*json)["version"].get_ref<const std::string&>());
  if (!version) return skiff::Failure{"the feed's version is not a version: " + version.error()};
  feed.version = std::move(*version);

  auto installer = check_address((*json)["url"].get_ref<const std::string&>(), transport,
                                 "the installer's address");
  if (!installer) return skiff::Failure{std::move(installer).error()};
  if (installer->origin() != feed_address.origin())
    return skiff::Failure{"the installer's address is not on the feed's host " +
                          feed_address.origin()};
  feed.installer = std::move(*installer);

  feed.size = (*json)["size"].get<std::uint64_t>();
  if (feed.size == 0 || feed.size > kMaxInstallerSize)
    return skiff::Failure{"the feed's size " + std::to_string(feed.size) +
                          " is not between 1 byte and 1 GiB"};

  feed.sha256 = (*json)["sha256"].get<std::string>();
  if (feed.sha256.size() != 64 || !is_lower_hex(feed.sha256))
    return skiff::Failure{"the feed's sha256 is not 64 lower-case hex digits"};

  feed.notes = (*json)["notes"].get<std::string>();
  return feed;
}

std::string notice_notes(std::string_view notes) {
  if (notes.size() <= kNoticeNotesBytes) return std::string(notes);
  std::size_t cut = kNoticeNotesBytes;
  // Back to the first byte of a character: UTF-8 continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(notes[cut]) & 0xC0) == 0x80) --cut;
  return std::string(notes.substr(0, cut)) + "\xE2\x80\xA6";  // "…"
}

}  // namespace corvanta::updates
