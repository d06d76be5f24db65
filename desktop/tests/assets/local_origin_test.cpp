// The local-origin handler against the real starter page, on both forms of the local origin,
// and against a small fixture store without a starter page.
#include "assets/local_origin.hpp"

#include <gtest/gtest.h>

#include "skiff/core/names.hpp"

namespace corvanta::assets {
namespace fixtures {
const AssetStore& fixture_store();
}  // namespace fixtures

namespace {

using skiff::SchemeConvention;

constexpr std::string_view kErpOrigin = "https://erp.corvanta.com";

std::string body_text(const skiff::HttpResponse& response) {
  return {response.body.begin(), response.body.end()};
}

std::string header(const skiff::HttpResponse& response, std::string_view name) {
  auto value = skiff::find_header(response.headers, name);
  return value ? std::string(*value) : "<absent>";
}

std::string plain(const AssetStore& store, std::string_view key) {
  auto bytes = store.get(key);
  EXPECT_TRUE(bytes) << key;
  return bytes ? std::string(bytes->begin(), bytes->end()) : "";
}

struct ServedCase {
  std::string_view path;  // appended to the local origin
  std::string_view served_key;
  std::string_view content_type;
};

constexpr ServedCase kStarterPageCases[] = {
    {"", "/index.html", "text/html"},
    {"/", "/index.html", "text/html"},
    {"/index.html", "/index.html", "text/html"},
    {"/index", "/index.html", "text/html"},
    {"/index.html/", "/index.html", "text/html"},
    {"/main.js", "/main.js", "text/javascript"},
    {"/main.js?name=x&y=%2F#top", "/main.js", "text/javascript"},
    {"/main.js#top?name=x", "/main.js", "text/javascript"},
    // One trailing "/" goes before the type is read from the name.
    {"/main.js/", "/main.js", "text/javascript"},
    {"/assets/skiff.svg/", "/assets/skiff.svg", "image/svg+xml"},
    {"/styles.css", "/styles.css", "text/css"},
    {"/assets/javascript.svg", "/assets/javascript.svg", "image/svg+xml"},
    {"/assets/skiff.svg", "/assets/skiff.svg", "image/svg+xml"},
    {"/assets%5Cskiff.svg", "/assets/skiff.svg", "image/svg+xml"},
    {"/assets//skiff.svg", "/assets/skiff.svg", "image/svg+xml"},
    {"//assets/./skiff.svg", "/assets/skiff.svg", "image/svg+xml"},
    {"/%6Dain.js", "/main.js", "text/javascript"},
    // Keys are case-sensitive: the capital M falls back to the starter page.
    {"/Main.js", "/index.html", "text/html"},
    {"/nothing/here", "/index.html", "text/html"},
    {"/assets/", "/index.html", "text/html"},
    // The sniffer sees the fallback's HTML; a name ending in ".svg" skips the sniffer.
    {"/missing.css", "/index.html", "text/html"},
    {"/missing.svg", "/index.html", "image/svg+xml"},
    {"/missing.svg/", "/index.html", "image/svg+xml"},
    {"/missing.js", "/index.html", "text/html"},
    // ".." segments stay in the key, so they never reach a stored file.
    {"/%2E%2E/main.js", "/index.html", "text/html"},
    {"/assets/%2E%2E/main.js", "/index.html", "text/html"},
    {"/assets/%2e%2e%2fmain.js", "/index.html", "text/html"},
    {"/%FF%FE", "/index.html", "text/html"},
};

class StarterPageOnEachOrigin : public testing::TestWithParam<SchemeConvention> {
 protected:
  std::string local_origin() const {
    return skiff::custom_scheme_origin(skiff::names::kAssetScheme, false, GetParam());
  }
};

TEST_P(StarterPageOnEachOrigin, AnswersEveryPathFromTheStore) {
  const AssetStore& store = embedded_store();
  for (const auto& c : kStarterPageCases) {
    SCOPED_TRACE(std::string(c.path));
    std::string url = local_origin() + std::string(c.path);
    auto response = serve_local_origin(store, url, local_origin(), kErpOrigin);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Content-Type"), c.content_type);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), kErpOrigin);
    EXPECT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(body_text(response), plain(store, c.served_key));
  }
}

TEST_P(StarterPageOnEachOrigin, AddressOutsideTheLocalOriginGetsTheStarterPage) {
  for (std::string_view url : {"https://erp.corvanta.com/main.js", "about:blank", ""}) {
    auto response = serve_local_origin(embedded_store(), url, local_origin(), kErpOrigin);
    EXPECT_EQ(response.status, 200) << url;
    EXPECT_EQ(header(response, "Content-Type"), "text/html") << url;
    EXPECT_EQ(body_text(response), plain(embedded_store(), "/index.html")) << url;
  }
}

TEST_P(StarterPageOnEachOrigin, TheAllowedOriginIsTheOneGiven) {
  for (std::string_view allowed : {"null", "https://erp.corvanta.com", "skiff://localhost"}) {
    auto response =
        serve_local_origin(embedded_store(), local_origin() + "/main.js", local_origin(), allowed);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), allowed);
  }
}

INSTANTIATE_TEST_SUITE_P(LocalOrigin, StarterPageOnEachOrigin,
                         testing::Values(SchemeConvention::windows_localhost_host,
                                         SchemeConvention::linux_custom_scheme));

// The fixture store: page.html (with invalid UTF-8), docs/index.html, notes.txt and pixel.dat
// (a PNG signature), and no index.html.
struct FixtureCase {
  std::string_view path;
  int status;
  std::string_view content_type;
  std::string_view body;
};

const FixtureCase kFixtureCases[] = {
    {"/page", 200, "text/html", "<p>caf\xEF\xBF\xBD au lait \xEF\xBF\xBD</p>\n"},
    {"/page.html", 200, "text/html", "<p>caf\xEF\xBF\xBD au lait \xEF\xBF\xBD</p>\n"},
    {"/docs/", 200, "text/html", "<h1>Documents</h1>\n"},
    {"/docs", 200, "text/html", "<h1>Documents</h1>\n"},
    {"/notes.txt", 200, "text/plain", "plain notes\n"},
    {"/pixel.dat", 200, "image/png", std::string_view("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
    {"", 500, "text/plain", "asset not found: index.html"},
    {"/", 500, "text/plain", "asset not found: index.html"},
    {"/nothing/here", 500, "text/plain", "asset not found: nothing/here"},
    {"/%2E%2E/notes.txt", 500, "text/plain", "asset not found: ../notes.txt"},
    {"/%FF%C3", 500, "text/plain", "asset not found: \xEF\xBF\xBD\xEF\xBF\xBD"},
    {"/%2F", 500, "text/plain", "asset not found: /"},
};

TEST(LocalOriginWithoutStarterPage, AnswersFromTheStoreOrFailsWithTheName) {
  const std::string origin = "http://skiff.localhost";
  for (const auto& c : kFixtureCases) {
    SCOPED_TRACE(std::string(c.path));
    auto response =
        serve_local_origin(fixtures::fixture_store(), origin + std::string(c.path), origin, "null");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(header(response, "Content-Type"), c.content_type);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "null");
    EXPECT_EQ(body_text(response), c.body);
  }
}

TEST(LocalOriginWithoutStarterPage, AStarterPageThatDoesNotDecompressIsMissing) {
  constexpr std::uint8_t kNotBrotli[] = {0xFF, 0xFF, 0xFF, 0xFF};
  const StoredAsset files[] = {{"/index.html", kNotBrotli}};
  AssetStore broken(files, {}, {});
  auto response = serve_local_origin(broken, "skiff://localhost/", "skiff://localhost", kErpOrigin);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(body_text(response), "asset not found: index.html");
  EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), kErpOrigin);
}

struct OriginCase {
  std::string_view window_url;
  std::string_view on_windows;
  std::string_view on_linux;
};

constexpr OriginCase kOriginCases[] = {
    {"https://erp.corvanta.com/", "https://erp.corvanta.com", "https://erp.corvanta.com"},
    {"https://erp.corvanta.com:443/a?b#c", "https://erp.corvanta.com", "https://erp.corvanta.com"},
    {"http://localhost:8080/app", "http://localhost:8080", "http://localhost:8080"},
    {"HTTP://Example.COM/", "http://example.com", "http://example.com"},
    {"data:text/html,<p>hi</p>", "null", "null"},
    {"skiff://localhost/index.html", "http://skiff.localhost", "skiff://localhost"},
    {"custom:page", "http://custom.localhost", "custom://localhost"},
    {"file:///tmp/page.html", "http://file.localhost", "file://localhost"},
};

TEST(AllowedOrigin, FollowsTheWindowAddress) {
  for (const auto& c : kOriginCases) {
    SCOPED_TRACE(std::string(c.window_url));
    auto url = skiff::Url::parse(c.window_url);
    ASSERT_TRUE(url);
    EXPECT_EQ(allowed_origin_for(*url, SchemeConvention::windows_localhost_host), c.on_windows);
    EXPECT_EQ(allowed_origin_for(*url, SchemeConvention::linux_custom_scheme), c.on_linux);
  }
}

}  // namespace
}  // namespace corvanta::assets
