#pragma once
// How the web view reaches a custom scheme of the shell. On Windows the runtime serves custom
// schemes under http(s)://NAME.localhost; WebKitGTK cannot intercept http, so on Linux the
// scheme is registered as itself: NAME://localhost.
#include <string>
#include <string_view>

namespace skiff {

enum class SchemeConvention { windows_localhost_host, linux_custom_scheme };

#ifdef _WIN32
inline constexpr SchemeConvention kPlatformSchemeConvention =
    SchemeConvention::windows_localhost_host;
#else
inline constexpr SchemeConvention kPlatformSchemeConvention = SchemeConvention::linux_custom_scheme;
#endif

// The origin of a custom scheme, e.g. "http://skiff.localhost" or "skiff://localhost".
std::string custom_scheme_origin(std::string_view scheme_name, bool use_https,
                                 SchemeConvention convention = kPlatformSchemeConvention);

// What pages see of a platform: how they reach the custom schemes and the platform's name in
// the page scripts. Every build knows both, so that the Windows page path can also be served
// from a Linux test server. (Which engine object carries the message channel is the backend's.)
struct PagePlatform {
  SchemeConvention convention;
  std::string_view os_name;
};

const PagePlatform& windows_pages();
const PagePlatform& linux_pages();
// This build's platform.
const PagePlatform& platform_pages();

}  // namespace skiff
