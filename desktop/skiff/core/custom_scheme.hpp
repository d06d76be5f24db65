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
inline constexpr std::string_view kPlatformOsName = "windows";
#else
inline constexpr SchemeConvention kPlatformSchemeConvention = SchemeConvention::linux_custom_scheme;
inline constexpr std::string_view kPlatformOsName = "linux";
#endif

// The origin of a custom scheme, e.g. "http://skiff.localhost" or "skiff://localhost".
std::string custom_scheme_origin(std::string_view scheme_name, bool use_https,
                                 SchemeConvention convention = kPlatformSchemeConvention);

}  // namespace skiff
