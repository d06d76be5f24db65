#include "skiff/core/intercepted_request.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

struct TargetCase {
  std::string_view url;
  bool use_https;
  InterceptedTarget target;
};

// What the Windows host answers itself: the two origins of the shell exactly, never a host
// that merely begins like one, nor the other scheme.
TEST(InterceptedRequest, AnswersOnlyTheShellsOwnOrigins) {
  using enum InterceptedTarget;
  const TargetCase cases[] = {
      {"http://skiff.localhost", false, local_origin},
      {"http://skiff.localhost/", false, local_origin},
      {"http://skiff.localhost/assets/javascript.svg", false, local_origin},
      {"http://skiff.localhost?x=1", false, local_origin},
      {"http://skiff.localhost#top", false, local_origin},
      {"http://ipc.localhost/plugin%3Aapp%7Cname", false, endpoint},
      {"https://skiff.localhost/", true, local_origin},
      {"https://ipc.localhost/x", true, endpoint},
      {"https://skiff.localhost/", false, network},
      {"http://ipc.localhost/x", true, network},
      {"http://skiff.localhost.example/", false, network},
      {"http://skiff.localhostx/", false, network},
      {"http://skiff.localhost:8080/", false, network},
      {"http://erp.corvanta.test/remote.html", false, network},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto origins = scheme_origins(c.use_https, SchemeConvention::windows_localhost_host);
    EXPECT_EQ(intercepted_target(c.url, origins), c.target);
  }
}

TEST(InterceptedRequest, SchemeOriginsFollowTheConvention) {
  const auto windows = scheme_origins(false, SchemeConvention::windows_localhost_host);
  EXPECT_EQ(windows.local, "http://skiff.localhost");
  EXPECT_EQ(windows.endpoint, "http://ipc.localhost");
  const auto on_linux = scheme_origins(false, SchemeConvention::linux_custom_scheme);
  EXPECT_EQ(on_linux.local, "skiff://localhost");
  EXPECT_EQ(on_linux.endpoint, "ipc://localhost");
}

}  // namespace
}  // namespace skiff
