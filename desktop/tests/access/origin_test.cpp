#include "access/origin.hpp"

#include <gtest/gtest.h>

#include "access/call_policy.hpp"

namespace corvanta::access {
namespace {

OriginRules rules(skiff::SchemeConvention convention, bool use_https_scheme = false) {
  return {skiff::AddressRule(use_https_scheme, convention), std::nullopt};
}

struct Case {
  std::string_view origin;
  OriginKind expected;
};

void expect_classified(const OriginRules& r, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    auto url = skiff::Url::parse(c.origin);
    ASSERT_TRUE(url);
    EXPECT_EQ(classify_origin(*url, r), c.expected);
  }
}

constexpr auto local = OriginKind::local;
constexpr auto remote = OriginKind::remote;

TEST(OriginWindows, LocalOnlyForTheShellsOwnLocalhostHosts) {
  expect_classified(rules(skiff::SchemeConvention::windows_localhost_host),
                    {
                        {"http://skiff.localhost", local},
                        {"http://skiff.localhost/index.html", local},
                        {"HTTP://SKIFF.LOCALHOST", local},  // special-scheme hosts are domains
                        {"http://ipc.localhost", local},    // another registered scheme
                        // The default port written out is the same address: the parser, like
                        // the engine, drops it.
                        {"http://skiff.localhost:80", local},
                        {"http://ipc.localhost:80", local},
                        // Any other port or scheme is a loopback server of whoever runs one.
                        {"http://skiff.localhost:8080", remote},
                        {"http://skiff.localhost:443", remote},
                        {"http://skiff.localhost:1", remote},
                        {"http://ipc.localhost:8080", remote},
                        {"http://ipc.localhost:65535", remote},
                        {"https://skiff.localhost", remote},
                        {"https://skiff.localhost:443", remote},
                        {"https://skiff.localhost:80", remote},
                        {"https://ipc.localhost", remote},
                        {"https://ipc.localhost:443", remote},
                        // The ERP service and other remote pages.
                        {"https://erp.corvanta.com", remote},
                        {"https://erp.corvanta.com/skiff.localhost", remote},
                        // A user name or password: the engine fetches such an address from the
                        // loopback interface, whoever answers there.
                        {"http://x@skiff.localhost", remote},
                        {"http://x:y@skiff.localhost/index.html", remote},
                        {"http://x@ipc.localhost", remote},
                        // Spoofing attempts stay remote.
                        {"http://skiff.localhost.evil.example", remote},
                        {"http://skiff.localhost.", remote},
                        {"http://evil.skiff.localhost", remote},
                        {"http://evilskiff.localhost", remote},
                        {"http://skiff-localhost", remote},
                        {"http://skifflocalhost", remote},
                        {"http://localhost", remote},
                        {"http://.localhost", remote},
                        {"http://asset.localhost", remote},  // not a registered scheme
                        {"http://LOCALHOST@evil.example", remote},
                        {"http://skiff.localhost@evil.example", remote},
                        {"http://skiff.localhost:80@evil.example", remote},
                        {"http://evil.example/skiff.localhost", remote},
                        {"http://evil.example?skiff.localhost", remote},
                        {"http://evil.example#skiff.localhost", remote},
                        {"http://evil.example\\@skiff.localhost", remote},
                        {"ws://skiff.localhost", remote},
                        {"ftp://skiff.localhost", remote},
                        {"skiff://localhost", remote},  // the Linux form means nothing here
                        {"http://127.0.0.1", remote},
                        {"http://[::1]", remote},
                        {"file:///C:/skiff.localhost/index.html", remote},
                        {"data:text/html,<p>skiff.localhost</p>", remote},
                        {"blob:http://skiff.localhost/3f1c", remote},
                        {"about:blank", remote},
                    });
}

TEST(OriginWindows, WithHttpsOnlyTheHttpsAddressesAreLocal) {
  expect_classified(rules(skiff::SchemeConvention::windows_localhost_host, true),
                    {
                        {"https://skiff.localhost", local},
                        {"https://skiff.localhost:443", local},  // the default port
                        {"https://ipc.localhost", local},
                        {"https://skiff.localhost:8443", remote},
                        {"https://ipc.localhost:8443", remote},
                        {"http://skiff.localhost", remote},
                        {"http://skiff.localhost:80", remote},
                        {"http://ipc.localhost", remote},
                    });
}

TEST(OriginWindows, TheApplicationsRulesTakeHttpsOnlyWhenEveryWindowServesIt) {
  struct Case {
    std::vector<bool> windows_use_https;
    bool expected;
  };
  const Case cases[] = {
      {{false}, false},
      {{true}, true},
      {{true, true}, true},
      // Windows that disagree: the https ones' pages are refused, nobody's wrongly admitted.
      {{true, false}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    AppSettings settings;
    for (bool https : c.windows_use_https) {
      settings.windows.emplace_back();
      settings.windows.back().use_https_scheme = https;
    }
    EXPECT_EQ(origin_rules(settings, skiff::SchemeConvention::windows_localhost_host)
                  .shell.local_origin(),
              c.expected ? "https://skiff.localhost" : "http://skiff.localhost");
  }
}

TEST(OriginLinux, LocalOnlyForTheShellsOwnSchemesOnLocalhost) {
  expect_classified(rules(skiff::SchemeConvention::linux_custom_scheme),
                    {
                        {"skiff://localhost", local},
                        {"skiff://localhost/index.html", local},
                        {"SKIFF://localhost", local},  // schemes are case-insensitive
                        {"ipc://localhost", local},
                        // The scheme handlers answer no other form.
                        {"skiff://localhost:8080", remote},
                        {"skiff://x@localhost", remote},
                        // Hosts of custom schemes are compared exactly.
                        {"skiff://LOCALHOST", remote},
                        {"skiff://Localhost", remote},
                        {"skiff://localhost.", remote},
                        {"skiff://localhost.evil.example", remote},
                        {"skiff://evil.localhost", remote},
                        {"skiff://localhost@evil.example", remote},
                        {"skiff://evil.example/localhost", remote},
                        {"skiff://evil.example?localhost", remote},
                        {"skiff://127.0.0.1", remote},
                        {"skiff:localhost", remote},
                        {"skiff:///localhost", remote},
                        {"asset://localhost", remote},  // not a registered scheme
                        {"http://localhost", remote},
                        {"http://skiff.localhost", remote},  // the Windows form means nothing here
                        {"https://erp.corvanta.com", remote},
                        {"file:///skiff/localhost", remote},
                        {"data:text/html,skiff://localhost", remote},
                    });
}

TEST(Origin, AFrontendAddressIsLocalWithItsExactSchemeHostAndPort) {
  for (auto convention : {skiff::SchemeConvention::windows_localhost_host,
                          skiff::SchemeConvention::linux_custom_scheme}) {
    OriginRules r = rules(convention);
    r.frontend_url = *skiff::Url::parse("https://app.example:8443/start");
    expect_classified(r, {
                             {"https://app.example:8443", local},
                             {"https://app.example:8443/other/page", local},
                             {"https://x@app.example:8443", remote},
                             {"https://app.example", remote},
                             {"https://app.example:8444", remote},
                             {"http://app.example:8443", remote},
                             {"https://app.example.evil:8443", remote},
                             {"https://evil.example:8443", remote},
                         });
  }
}

TEST(Origin, NullOriginsAreNotUrls) {
  // The endpoint refuses these before they are classified; the channel never sees them.
  EXPECT_FALSE(skiff::Url::parse("null"));
  EXPECT_FALSE(skiff::Url::parse(""));
}

}  // namespace
}  // namespace corvanta::access
