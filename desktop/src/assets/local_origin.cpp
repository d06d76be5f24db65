#include "assets/local_origin.hpp"

#include <array>

#include "assets/asset_key.hpp"
#include "assets/content_type.hpp"
#include "skiff/core/text_decoding.hpp"

namespace corvanta::assets {

namespace {

constexpr std::string_view kIndexName = "index.html";
constexpr std::string_view kNotFoundText = "asset not found: ";

// The file name a request asks for: the URL's path after the local origin, without query,
// fragment and one trailing "/", percent-decoded; "index.html" for the root.
std::string requested_name(std::string_view request_url, std::string_view local_origin) {
  std::string_view path = request_url.substr(0, request_url.find_first_of("?#"));
  path = path.starts_with(local_origin) ? path.substr(local_origin.size()) : std::string_view{};
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = skiff::utf8_lossy(skiff::percent_decode(path));
  if (decoded.empty()) return std::string(kIndexName);
  return decoded.starts_with('/') ? decoded.substr(1) : decoded;
}

struct FoundAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The name itself, as a page without its ".html", as a folder's index, and finally the starter
// page: the first key that gives bytes decides.
std::optional<FoundAsset> find_asset(const AssetStore& store, const std::string& name) {
  const std::array tries = {name, name + ".html", name + "/index.html", std::string(kIndexName)};
  for (const auto& attempt : tries) {
    std::string key = asset_key_for(attempt);
    if (auto bytes = store.get(key)) return FoundAsset{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> to_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

skiff::HttpResponse serve_local_origin(const AssetStore& store, std::string_view request_url,
                                       std::string_view local_origin,
                                       std::string_view allowed_origin) {
  std::string name = requested_name(request_url, local_origin);
  auto found = find_asset(store, name);
  if (!found) {
    return {500,
            {{"Access-Control-Allow-Origin", std::string(allowed_origin)},
             {"Content-Type", "text/plain"}},
            to_bytes(std::string(kNotFoundText) + name)};
  }
  if (found->key.ends_with(".html")) {
    std::string_view text(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size());
    found->bytes = to_bytes(skiff::utf8_lossy(text));
  }
  std::string content_type(choose_content_type(name, found->bytes));
  return {200,
          {{"Access-Control-Allow-Origin", std::string(allowed_origin)},
           {"Content-Type", std::move(content_type)}},
          std::move(found->bytes)};
}

std::string allowed_origin_for(const skiff::Url& window_url, skiff::SchemeConvention convention) {
  const std::string& scheme = window_url.scheme();
  if (scheme == "data") return "null";
  if (scheme == "http" || scheme == "https") return window_url.origin();
  return skiff::custom_scheme_origin(scheme, false, convention);
}

std::string allowed_origin_for(const skiff::Url& window_url) {
  return allowed_origin_for(window_url, skiff::kPlatformSchemeConvention);
}

}  // namespace corvanta::assets
