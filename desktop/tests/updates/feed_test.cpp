#include "updates/feed.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvanta::updates {
namespace {

const std::string kHash(64, 'a');

std::string feed_text(std::string_view version, std::string_view url,
                      std::string_view size = "1024", std::string_view sha256 = kHash) {
  return "{\"version\":\"" + std::string(version) + "\",\"url\":\"" + std::string(url) +
         "\",\"size\":" + std::string(size) + ",\"sha256\":\"" + std::string(sha256) +
         "\",\"notes\":\"Fixes.\"}";
}

skiff::Url address(std::string_view text) {
  auto url = skiff::Url::parse(text);
  EXPECT_TRUE(url) << text;
  return *url;
}

TEST(FeedAddress, TakesHttpsEverywhereAndPlainHttpOnlyOnTheLoopbackOfATestBuild) {
  struct Case {
    std::string_view text;
    Transport transport;
    std::string_view refusal;  // empty: taken
  };
  const Case cases[] = {
      {"https://erp.corvanta.com/desktop/releases/windows-x64.json", Transport::https_only, ""},
      {"https://mirror.example:8443/feed.json?channel=it", Transport::https_only, ""},
      {"http://erp.corvanta.com/feed.json", Transport::https_only, "the feed address is not HTTPS"},
      {"http://127.0.0.1:8000/feed.json", Transport::https_only, "the feed address is not HTTPS"},
      {"http://127.0.0.1:8000/feed.json", Transport::loopback_http_too, ""},
      {"http://localhost/feed.json", Transport::loopback_http_too, ""},
      {"http://[::1]/feed.json", Transport::loopback_http_too, ""},
      {"http://127.evil.example/feed.json", Transport::loopback_http_too,
       "the feed address is not HTTPS"},
      {"http://127.0.0.1.evil.example/feed.json", Transport::loopback_http_too,
       "the feed address is not HTTPS"},
      {"http://10.0.0.1/feed.json", Transport::loopback_http_too, "the feed address is not HTTPS"},
      {"ftp://erp.corvanta.com/feed.json", Transport::loopback_http_too,
       "the feed address is not HTTPS"},
      {"https://user:secret@erp.corvanta.com/feed.json", Transport::https_only,
       "the feed address carries a user name or password"},
      {"https://erp.corvanta.com/feed.json#top", Transport::https_only,
       "the feed address carries a fragment"},
      {"/desktop/releases/windows-x64.json", Transport::https_only,
       "the feed address is no address"},
  };
  for (const auto& c : cases) {
    auto checked = check_feed_address(c.text, c.transport);
    if (c.refusal.empty()) {
      EXPECT_TRUE(checked) << c.text << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked) << c.text;
      EXPECT_TRUE(checked.error().starts_with(c.refusal)) << c.text << ": " << checked.error();
    }
  }
}

TEST(Feed, ReadsTheFeedAsItsWriterWritesIt) {
  auto feed = read_feed(
      "{\n  \"version\": \"1.2.0-rc.1\",\n  \"url\": "
      "\"https://erp.corvanta.com/desktop/releases/corvanta-erp_1.2.0-rc.1_x64-setup.exe\",\n"
      "  \"size\": 73400320,\n  \"sha256\": \"" +
          kHash + "\",\n  \"notes\": \"Faster start.\"\n}\n",
      address("https://erp.corvanta.com/desktop/releases/windows-x64.json"), Transport::https_only);
  ASSERT_TRUE(feed) << feed.error();
  EXPECT_EQ(feed->version.to_string(), "1.2.0-rc.1");
  EXPECT_EQ(feed->installer.path(), "/desktop/releases/corvanta-erp_1.2.0-rc.1_x64-setup.exe");
  EXPECT_EQ(feed->size, 73400320u);
  EXPECT_EQ(feed->sha256, kHash);
  EXPECT_EQ(feed->notes, "Faster start.");
}

TEST(Feed, RefusesWhatItsWriterNeverWritesWithAReason) {
  const auto https_feed = address("https://erp.corvanta.com/desktop/releases/windows-x64.json");
  const auto loopback_feed = address("http://127.0.0.1:8000/windows-x64.json");
  const std::string good_url = "https://erp.corvanta.com/desktop/releases/setup.exe";
  struct Case {
    std::string body;
    const skiff::Url& feed;
    Transport transport;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"", https_feed, Transport::https_only, "the feed is not JSON"},
      {"{\"version\":", https_feed, Transport::https_only, "the feed is not JSON"},
      {"[1]", https_feed, Transport::https_only, "the feed is not a JSON object"},
      {std::string(kMaxFeedSize + 1, ' '), https_feed, Transport::https_only,
       "the feed is larger than 64 KiB"},
      {"{\"version\":\"2.0.0\",\"url\":\"" + good_url + "\",\"size\":1,\"sha256\":\"" + kHash +
           "\"}",
       https_feed, Transport::https_only, "the feed has no field \"notes\""},
      {"{\"version\":\"2.0.0\",\"url\":\"" + good_url + "\",\"size\":1,\"sha256\":\"" + kHash +
           "\",\"notes\":\"\",\"arguments\":\"/D=C:\\\\\"}",
       https_feed, Transport::https_only, "the feed has an unknown field \"arguments\""},
      {feed_text("2.0", good_url), https_feed, Transport::https_only,
       "the feed's version is not a version"},
      {feed_text("v2.0.0", good_url), https_feed, Transport::https_only,
       "the feed's version is not a version"},
      {feed_text("2.0.0", good_url, "\"1024\""), https_feed, Transport::https_only,
       "the feed's \"size\" is not a whole number"},
      {feed_text("2.0.0", good_url, "-1"), https_feed, Transport::https_only,
       "the feed's \"size\" is not a whole number"},
      {feed_text("2.0.0", good_url, "10.5"), https_feed, Transport::https_only,
       "the feed's \"size\" is not a whole number"},
      {feed_text("2.0.0", good_url, "0"), https_feed, Transport::https_only,
       "the feed's size 0 is not between"},
      {feed_text("2.0.0", good_url, "1073741825"), https_feed, Transport::https_only,
       "the feed's size 1073741825 is not between"},
      {feed_text("2.0.0", good_url, "1", std::string(63, 'a')), https_feed, Transport::https_only,
       "the feed's sha256 is not 64 lower-case hex digits"},
      {feed_text("2.0.0", good_url, "1", std::string(63, 'a') + "g"), https_feed,
       Transport::https_only, "the feed's sha256 is not 64 lower-case hex digits"},
      {feed_text("2.0.0", good_url, "1", std::string(64, 'A')), https_feed, Transport::https_only,
       "the feed's sha256 is not 64 lower-case hex digits"},
      {feed_text("2.0.0", "http://erp.corvanta.com/desktop/releases/setup.exe"), https_feed,
       Transport::https_only, "the installer's address is not HTTPS"},
      {feed_text("2.0.0", "https://downloads.example/setup.exe"), https_feed, Transport::https_only,
       "the installer's address is not on the feed's host"},
      {feed_text("2.0.0", "https://erp.corvanta.com:8443/setup.exe"), https_feed,
       Transport::https_only, "the installer's address is not on the feed's host"},
      {feed_text("2.0.0", "https://127.0.0.1:8000/setup.exe"), loopback_feed,
       Transport::loopback_http_too, "the installer's address is not on the feed's host"},
      {feed_text("2.0.0", "http://127.0.0.2:8000/setup.exe"), loopback_feed,
       Transport::loopback_http_too, "the installer's address is not on the feed's host"},
      {feed_text("2.0.0", "setup.exe"), https_feed, Transport::https_only,
       "the installer's address is no address"},
  };
  for (const auto& c : cases) {
    auto feed = read_feed(c.body, c.feed, c.transport);
    ASSERT_FALSE(feed) << c.body.substr(0, 200);
    EXPECT_TRUE(feed.error().starts_with(c.refusal))
        << c.body.substr(0, 200) << ": " << feed.error();
  }
  auto loopback = read_feed(feed_text("2.0.0", "http://127.0.0.1:8000/setup.exe"), loopback_feed,
                            Transport::loopback_http_too);
  EXPECT_TRUE(loopback) << loopback.error();
}

TEST(NoticeNotes, ALongTextIsCutBetweenCharacters) {
  EXPECT_EQ(notice_notes("Faster order lists."), "Faster order lists.");
  std::string exact(kNoticeNotesBytes, 'a');
  EXPECT_EQ(notice_notes(exact), exact);
  // "é" is two bytes: the cut falls inside the character that straddles the limit.
  std::string accents;
  while (accents.size() <= kNoticeNotesBytes) accents += "\xC3\xA9";
  accents = "a" + accents;
  std::string shown = notice_notes(accents);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  std::string kept = shown.substr(0, shown.size() - 3);
  EXPECT_EQ(kept.size(), kNoticeNotesBytes - 1);
  EXPECT_EQ(kept, accents.substr(0, kNoticeNotesBytes - 1));
}

}  // namespace
}  // namespace corvanta::updates
