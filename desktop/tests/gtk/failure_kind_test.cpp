// Which connection failure a failed load of WebKitGTK is, by its GLib error.
#include "skiff/gtk/failure_kind.hpp"

#include <gtest/gtest.h>

#include <string>

namespace skiff::gtk {
namespace {

struct GlibCase {
  std::string_view domain;
  int code;
  std::optional<FailureKind> kind;
};

TEST(ConnectionFailureKind, FromGlibErrors) {
  const GlibCase cases[] = {
      {"g-io-error-quark", 39, FailureKind::refused},         // connection refused
      {"g-io-error-quark", 44, FailureKind::refused},         // closed by the peer
      {"g-io-error-quark", 24, FailureKind::timed_out},       // timed out
      {"g-io-error-quark", 38, FailureKind::offline},         // network unreachable
      {"g-io-error-quark", 28, FailureKind::host_not_found},  // host not found
      {"g-io-error-quark", 37, FailureKind::unreachable},     // host unreachable
      {"g-io-error-quark", 19, std::nullopt},                 // cancelled
      {"g-resolver-error-quark", 0, FailureKind::host_not_found},
      {"g-resolver-error-quark", 1, FailureKind::offline},  // no name server answered
      {"g-tls-error-quark", 3, FailureKind::certificate},
      {"g-tls-error-quark", 5, FailureKind::certificate_required},  // the server wants one
      {"WebKitNetworkError", 300, FailureKind::unreachable},        // transport
      {"WebKitNetworkError", 302, std::nullopt},                    // cancelled (the user stopped)
      {"WebKitNetworkError", 301, std::nullopt},                    // unknown protocol
      {"WebKitPolicyError", 102, std::nullopt},  // interrupted by policy (download)
      {"WebKitPolicyError", 101, std::nullopt},  // the shell refused the address
      {"some-other-quark", 39, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
    EXPECT_EQ(failure_kind_of_glib_error(c.domain, c.code), c.kind);
  }
}

}  // namespace
}  // namespace skiff::gtk
