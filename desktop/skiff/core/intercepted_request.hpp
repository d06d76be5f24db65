#pragma once
// Where the web view hands the shell the http requests of its custom schemes (WebView2), the
// shell answers those under the local origin and the call endpoint and leaves every other
// request to the network.
#include <string>
#include <string_view>

#include "skiff/core/custom_scheme.hpp"

namespace skiff {

// The origins of one window's custom schemes: "http://skiff.localhost" and "http://ipc.localhost".
struct SchemeOrigins {
  std::string local;
  std::string endpoint;
};

SchemeOrigins scheme_origins(bool use_https,
                             SchemeConvention convention = kPlatformSchemeConvention);

enum class InterceptedTarget { local_origin, endpoint, network };

// Which handler answers a request for `url`: a URL is under an origin when it is the origin or
// continues it with "/", "?" or "#" (so "http://skiff.localhost.example/" is not).
InterceptedTarget intercepted_target(std::string_view url, const SchemeOrigins& origins);

}  // namespace skiff
