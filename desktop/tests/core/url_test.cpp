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
      "http://",        "https://",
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

struct HostCase {
  std::string_view text;
  std::string_view host;
};

// Hosts as browsers read them: IPv4 in every number form, IPv6 in its shortest form, names
// percent-decoded and lower-cased, tabs and newlines dropped, the slashes of a special URL
// optional.
TEST(Url, ReadsHostsAsBrowsersDo) {
  const HostCase cases[] = {
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://127.1", "127.0.0.1"},
      {"http://017700000001/", "127.0.0.1"},
      {"http://2130706433", "127.0.0.1"},
      {"http://0177.0.0.0x1.", "127.0.0.1"},
      {"http://1.2.65535", "1.2.255.255"},
      {"http://ex%61mple.COM", "example.com"},
      {"http://[1:0::]", "[1::]"},
      {"http://[0:0:0:0:0:0:0:1]", "[::1]"},
      {"http://[::ffff:127.0.0.1]", "[::ffff:7f00:1]"},
      {"http://[2001:DB8::1]:8080", "[2001:db8::1]"},
      {"http://[1:0:0:2::3:0]", "[1::2:0:0:3:0]"},
      {"http://[1:2:0:0:5:0:0:8]", "[1:2::5:0:0:8]"},
      {"\t http://ex\tample\n.com/\r ", "example.com"},
      {"http://skiff.local\thost/", "skiff.localhost"},
      {"http:example.com", "example.com"},
      {"http:\\\\example.com\\x", "example.com"},
      {"https:///path", "path"},
      {"http://a\"b{c}/", "a\"b{c}"},
      {"http://foo.0x4a.bar", "foo.0x4a.bar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->host(), c.host);
  }
}

// Hosts browsers refuse, and every host outside ASCII, which the shell does not map.
TEST(Url, RefusesHostsBrowsersRefuseAndHostsOutsideAscii) {
  const std::string_view cases[] = {
      "http://foo.09",
      "http://foo.0x/",
      "http://0x100.2.3.4",
      "http://1.2.3.4.5",
      "http://1..2",
      "http://256.256.256.256",
      "http://1.2.65536",
      "http://4294967296",
      "http://[1::2::3]",
      "http://[1:2:3:4:5:6:7:8:9]",
      "http://[::1.2.3.]",
      "http://[::01.2.3.4]",
      "http://[1:2:3:4:5:6:7:1.2.3.4]",
      "http://[:1]",
      "http://[1:]",
      "http://[::1]x",
      "http://[::%31]",
      "http://a%00b",
      "http://a%25b",
      "http://skiff.localhost%40evil/",
      "http://a\x7f/",
      "http://@/",
      "http://a@/",
      "http://:80/",
      "http://host:80:80",
      "http://xn--pokxncvks",
      "http://XN--mnchen-3ya.de",
      "http://\xEF\xBF\xBD/",
      "http://%EF%BF%BD/",
      "http://\xFF/",
      "http://fa\xC3\x9F.ExAmPlE/",
      "http://\xEF\xBD\x93kiff.localhost/",  // full-width "s"
      "http://skiff\xE3\x80\x82localhost/",  // ideographic full stop
      "http://skiff%EF%BC%8Elocalhost/",     // full-width full stop
  };
  for (auto text : cases) {
    const auto url = Url::parse(text);
    ASSERT_FALSE(url) << text << " read as " << url->serialize();
    EXPECT_FALSE(url.error().empty()) << text;
  }
}

struct UserInfoCase {
  std::string_view text;
  std::string_view username;
  std::string_view password;
  std::string_view host;
};

// The user info ends at the last "@"; what a user name or password may not hold is encoded.
TEST(Url, SplitsUserInfoAtTheLastAt) {
  const UserInfoCase cases[] = {
      {"http://a:b:c@d/", "a", "b%3Ac", "d"},
      {"http://a@b@c/", "a%40b", "", "c"},
      {"http://user:pa ss@host/", "user", "pa%20ss", "host"},
      {"http://:p@host/", "", "p", "host"},
      {"http://u\\x@host/", "", "", "u"},  // a backslash ends the authority
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->host(), c.host);
  }
}

TEST(Url, SerializesWhatItParsed) {
  for (std::string_view text :
       {"https://erp.corvanta.com/", "http://u:p@h:81/p?q#f", "tel:+4930123"}) {
    EXPECT_EQ(Url::parse(text)->serialize(), text);
  }
  EXPECT_EQ(Url::parse("http:host\\a b?c d'#e `f")->serialize(),
            "http://host/a%20b?c%20d%27#e%20%60f");
}

}  // namespace
}  // namespace skiff
