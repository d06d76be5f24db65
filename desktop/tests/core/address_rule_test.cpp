#include "skiff/core/address_rule.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

struct AddressCase {
  std::string_view address;
  AddressKind kind;
};

void expect_kinds(const AddressRule& rule, std::initializer_list<AddressCase> cases) {
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(rule.classify(c.address), c.kind);
  }
}

using enum AddressKind;

// The Windows engine fetches every "*.localhost" name from the loopback interface: only the
// exact form the runtime serves is the shell's, every other form of such a name is refused.
TEST(AddressRule, OnWindowsOnlyTheServedFormOfAShellHostIsTheShells) {
  expect_kinds(AddressRule(false, SchemeConvention::windows_localhost_host),
               {
                   {"http://skiff.localhost", local_origin},
                   {"http://skiff.localhost/assets/logo.svg?x=1#top", local_origin},
                   {"HTTP://SKIFF.LOCALHOST/", local_origin},
                   {"http://skiff.localhost:80/", local_origin},  // the default port, dropped
                   {"http://skiff%2Elocalhost/", local_origin},   // the host is decoded
                   {"http://%73kiff.localhost/", local_origin},
                   {"http://ipc.localhost/plugin%3Aapp%7Cname", endpoint},
                   // User info: the same Origin as the local origin, fetched from the loopback.
                   {"http://x@skiff.localhost/", shell_unserved},
                   {"http://x:y@skiff.localhost/", shell_unserved},
                   {"http://:y@skiff.localhost/", shell_unserved},
                   {"http://x@ipc.localhost/", shell_unserved},
                   {"http://skiff%2Elocalhost@evil.example/", remote},
                   // Another port or scheme.
                   {"http://skiff.localhost:8080/", shell_unserved},
                   {"http://skiff.localhost:443/", shell_unserved},
                   {"https://skiff.localhost/", shell_unserved},
                   {"ws://skiff.localhost/", shell_unserved},
                   {"http://ipc.localhost:8080/x", shell_unserved},
                   // A trailing dot, another name under localhost.
                   {"http://skiff.localhost./", shell_unserved},
                   {"http://erp.localhost/", shell_unserved},
                   {"http://a.skiff.localhost/", shell_unserved},
                   {"http://skiff%2Elocalhost:81/", shell_unserved},
                   // Text that is no absolute address.
                   {"http://skiff%.localhost/", shell_unserved},
                   {"skiff.localhost", shell_unserved},
                   {"", shell_unserved},
                   // Everything else is the network's, loopback servers of the user's own
                   // choosing included.
                   {"http://localhost/", remote},
                   {"http://localhost:8080/", remote},
                   {"http://127.0.0.1/", remote},
                   {"http://[::1]/", remote},
                   {"https://erp.corvanta.com/skiff.localhost", remote},
                   {"http://skiff.localhost.example/", remote},
                   {"http://skiff.localhostx/", remote},
                   {"skiff://localhost/", remote},
                   {"file:///C:/skiff.localhost/", remote},
                   {"about:blank", remote},
                   {"data:text/html,hi", remote},
               });
}

// The rule reads an address as the engine does: where the engine would reach the shell's host,
// so does the rule; a host the parser does not read (one outside ASCII, which the engine maps to
// ASCII, perhaps to the shell's own name) is refused, never taken for a remote one.
TEST(AddressRule, ReadsTheHostAsTheEngineDoes) {
  expect_kinds(
      AddressRule(false, SchemeConvention::windows_localhost_host),
      {
          {"http:skiff.localhost", local_origin},
          {"http:\\\\skiff.localhost\\index.html", local_origin},
          {"http:///skiff.localhost/", local_origin},
          {"http://skiff.local\thost/", local_origin},
          {"http://skiff.localhost\n:80/", local_origin},
          {"http://x\t@skiff.localhost/", shell_unserved},
          {"http:x@skiff.localhost", shell_unserved},
          {"http://skiff.localhost:0080/", local_origin},
          {"http://skiff.localhost\\@evil.example/", local_origin},
          {"http://\xEF\xBD\x93\xEF\xBD\x8B\xEF\xBD\x89\xEF\xBD\x86\xEF\xBD\x86.localhost/",
           shell_unserved},                                        // full-width letters
          {"http://skiff\xE3\x80\x82localhost/", shell_unserved},  // ideographic full stop
          {"http://skiff\xEF\xBC\x8Elocalhost/", shell_unserved},  // full-width full stop
          {"http://skiff%EF%BD%A1localhost/", shell_unserved},     // half-width, encoded
          {"http://\xEF\xBD\x93kiff.localhost:8080/", shell_unserved},
          {"http://skiff.\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C"
           "\xEF\xBD\x88\xEF\xBD\x8F\xEF\xBD\x93\xEF\xBD\x94/",
           shell_unserved},  // a full-width "localhost"
          {"http://xn--skiff-9ja.localhost/", shell_unserved},
          {"http://fa\xC3\x9F.example/", shell_unserved},
          {"http://xn--fa-hia.example/", shell_unserved},
          {"http://foo.09/", shell_unserved},
          {"http://[1::2::3]/", shell_unserved},
          {"http://0x7f.1/", remote},
          {"http://2130706433/", remote},
          {"http://[0:0::1]/", remote},
      });
}

// The web view's own answers follow the scheme it serves.
TEST(AddressRule, OverHttpsOnlyTheHttpsAddressesAreAnswered) {
  expect_kinds(AddressRule(true, SchemeConvention::windows_localhost_host),
               {
                   {"https://skiff.localhost/", local_origin},
                   {"https://skiff.localhost:443/", local_origin},
                   {"https://ipc.localhost/x", endpoint},
                   {"https://erp.corvanta.com/", remote},
                   {"http://skiff.localhost/", shell_unserved},
                   {"http://skiff.localhost:80/", shell_unserved},
                   {"http://ipc.localhost/x", shell_unserved},
                   {"http://ipc.localhost:8080/", shell_unserved},
                   {"https://x@skiff.localhost/", shell_unserved},
                   {"https://skiff.localhost:8443/", shell_unserved},
               });
}

// WebKitGTK hands the shell every address of its custom schemes; the shell answers one form.
TEST(AddressRule, OnLinuxTheCustomSchemesAtLocalhost) {
  expect_kinds(AddressRule(false, SchemeConvention::linux_custom_scheme),
               {
                   {"skiff://localhost/", local_origin},
                   {"SKIFF://localhost/index.html", local_origin},
                   {"ipc://localhost/plugin%3Aapp%7Cname", endpoint},
                   {"skiff://x@localhost/", shell_unserved},
                   {"skiff://localhost:99/", shell_unserved},
                   {"skiff://evil/", shell_unserved},
                   {"skiff://LOCALHOST/", shell_unserved},  // not a special scheme: kept as is
                   {"ipc://other/x", shell_unserved},
                   {"skiff:no-host", shell_unserved},
                   {"http://skiff.localhost/", remote},
                   {"https://erp.corvanta.com/", remote},
                   {"http://localhost:8080/", remote},
               });
}

TEST(AddressRule, NamesTheOriginsItServes) {
  const AddressRule windows(false, SchemeConvention::windows_localhost_host);
  EXPECT_EQ(windows.local_origin(), "http://skiff.localhost");
  EXPECT_EQ(windows.endpoint_origin(), "http://ipc.localhost");
  const AddressRule over_https(true, SchemeConvention::windows_localhost_host);
  EXPECT_EQ(over_https.local_origin(), "https://skiff.localhost");
  const AddressRule on_linux(false, SchemeConvention::linux_custom_scheme);
  EXPECT_EQ(on_linux.local_origin(), "skiff://localhost");
  EXPECT_EQ(on_linux.endpoint_origin(), "ipc://localhost");
}

}  // namespace
}  // namespace skiff
