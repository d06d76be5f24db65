#pragma once
// The update feed: one JSON object naming the newest release, its installer's address, size and
// SHA-256, and short release notes, fetched from the feed address.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/semver.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::updates {

// No installer of ours comes near this; a larger size is a feed that is not ours.
inline constexpr std::uint64_t kMaxInstallerSize = 1024ull * 1024 * 1024;
// A feed is a few hundred bytes; its reader takes no more than this.
inline constexpr std::size_t kMaxFeedSize = 64 * 1024;

// Whether plain HTTP is taken for an address on the loopback (test builds); otherwise every
// address must be HTTPS.
enum class Transport { https_only, loopback_http_too };

struct Feed {
  SemVer version;
  skiff::Url installer;
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  std::string notes;
};

// The feed address as the client fetches it: absolute, HTTPS (or HTTP on the loopback when
// `transport` allows it), with no user name, password or fragment.
skiff::Result<skiff::Url> check_feed_address(std::string_view text, Transport transport);

// The feed read from `body`, fetched from `feed_address`; refused with the reason when it is
// not one JSON object with exactly the fields version, url, size, sha256 and notes, or when the
// installer is not on the feed's own host, scheme and port.
skiff::Result<Feed> read_feed(std::string_view body, const skiff::Url& feed_address,
                              Transport transport);

// The feed's notes as a notice shows them: at most `kNoticeNotesBytes` bytes, cut between two
// characters and ended with "…" when longer, so that a long text cannot push the notice's
// buttons off the screen.
inline constexpr std::size_t kNoticeNotesBytes = 600;
std::string notice_notes(std::string_view notes);

}  // namespace corvanta::updates
