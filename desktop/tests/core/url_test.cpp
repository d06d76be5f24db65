#include "skiff/core/url.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

struct UrlCase {
  std::string_view text;
  std::string_view scheme;
  std::string_view host;
  std::optional<std::uint16_t> port;
  std::string_view path;
  std::string_view origin;
};

TEST(Url, SplitsAbsoluteUrls) {
  const UrlCase cases[] = {
      {"https://erp.corvanta.com/", "https", "erp.corvanta.com", std::nullopt, "/",
       "https://erp.corvanta.com"},
      {"HTTPS://ERP.Corvanta.COM", "https", "erp.corvanta.com", std::nullopt, "/",
       "https://erp.corvanta.com"},
      {"http://skiff.localhost:443/a?b#c", "http", "skiff.localhost", 443, "/a",
       "http://skiff.localhost:443"},
      {"http://host:80/", "http", "host", std::nullopt, "/", "http://host"},
      {"skiff://localhost/main.js", "skiff", "localhost", std::nullopt, "/main.js",
       "skiff://localhost"},
      {"http://LOCALHOST@evil.example/", "http", "evil.example", std::nullopt, "/",
       "http://evil.example"},
      {"http://[::1]:8080/x", "http", "[::1]", 8080, "/x", "http://[::1]:8080"},
      {"https://a.b\\c\\d", "https", "a.b", std::nullopt, "/c/d", "https://a.b"},
      {"mailto:someone@example.com", "mailto", "", std::nullopt, "someone@example.com", "null"},
      {"data:text/html,hi", "data", "", std::nullopt, "text/html,hi", "null"},
      {"  https://x.y/  ", "https", "x.y", std::nullopt, "/", "https://x.y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->origin(), c.origin);
  }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
  const std::string_view cases[] = {
      "null",           "",
      "/relative",      "1http://x/",
      "http://",        "https:///path",
      "http://a b/",    "http://host:65536/",
      "http://host:x/", "http://ho<st/",
      "http://[::1/",   "ht tp://x/",
  };
  for (auto text : cases) {
    const auto url = Url::parse(text);
    ASSERT_FALSE(url) << text;
    EXPECT_FALSE(url.error().empty()) << text;
  }
}

TEST(Url, SerializesWhatItParsed) {
  for (std::string_view text :
       {"https://erp.corvanta.com/", "http://u:p@h:81/p?q#f", "tel:+4930123"}) {
    EXPECT_EQ(Url::parse(text)->serialize(), text);
  }
}

}  // namespace
}  // namespace skiff
