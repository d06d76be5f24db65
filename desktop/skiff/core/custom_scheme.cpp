#include "skiff/core/custom_scheme.hpp"

namespace skiff {

std::string custom_scheme_origin(std::string_view scheme_name, bool use_https,
                                 SchemeConvention convention) {
  if (convention == SchemeConvention::linux_custom_scheme)
    return std::string(scheme_name) + "://localhost";
  return std::string(use_https ? "https://" : "http://") + std::string(scheme_name) + ".localhost";
}

const PagePlatform& windows_pages() {
  static const PagePlatform pages{SchemeConvention::windows_localhost_host, "windows"};
  return pages;
}

const PagePlatform& linux_pages() {
  static const PagePlatform pages{SchemeConvention::linux_custom_scheme, "linux"};
  return pages;
}

const PagePlatform& platform_pages() {
  return kPlatformSchemeConvention == SchemeConvention::windows_localhost_host ? windows_pages()
                                                                               : linux_pages();
}

}  // namespace skiff
