#include "skiff/core/intercepted_request.hpp"

#include "skiff/core/names.hpp"

namespace skiff {

namespace {
bool is_under(std::string_view url, std::string_view origin) {
  return url.starts_with(origin) && (url.size() == origin.size() || url[origin.size()] == '/' ||
                                     url[origin.size()] == '?' || url[origin.size()] == '#');
}
}  // namespace

SchemeOrigins scheme_origins(bool use_https, SchemeConvention convention) {
  return {custom_scheme_origin(names::kAssetScheme, use_https, convention),
          custom_scheme_origin(names::kIpcScheme, use_https, convention)};
}

InterceptedTarget intercepted_target(std::string_view url, const SchemeOrigins& origins) {
  if (is_under(url, origins.local)) return InterceptedTarget::local_origin;
  if (is_under(url, origins.endpoint)) return InterceptedTarget::endpoint;
  return InterceptedTarget::network;
}

}  // namespace skiff
