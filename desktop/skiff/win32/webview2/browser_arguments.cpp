#include "skiff/win32/webview2/browser_arguments.hpp"

namespace skiff::win32::webview2 {

namespace {
constexpr std::string_view kDisabledFeatures =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
constexpr std::string_view kAutoplay = " --autoplay-policy=no-user-gesture-required";
// The shell always allows media to start without a user gesture.
constexpr bool kAutoplayAllowed = true;

std::string proxy_argument(const Url& proxy) {
  std::string scheme = proxy.scheme() == "socks5" ? "socks5" : "http";
  std::string argument = " --proxy-server=" + scheme + "://" + proxy.host();
  if (auto port = proxy.port_or_default()) argument += ":" + std::to_string(*port);
  return argument;
}
}  // namespace

std::string browser_arguments(const WindowSpec& window_spec) {
  if (window_spec.additional_browser_args) return *window_spec.additional_browser_args;
  std::string arguments(kDisabledFeatures);
  if (kAutoplayAllowed) arguments += kAutoplay;
  if (window_spec.proxy_url) arguments += proxy_argument(*window_spec.proxy_url);
  return arguments;
}

}  // namespace skiff::win32::webview2
