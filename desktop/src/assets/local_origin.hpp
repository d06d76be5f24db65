#pragma once
// Serving the asset store under the local origin ("http://skiff.localhost" on Windows,
// "skiff://localhost" on Linux): every request is answered from the store, never from disk.
#include <string>
#include <string_view>

#include "assets/asset_store.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::assets {

// The answer to one request of a web view to the local origin. Method and headers do not
// matter; the query and fragment are ignored; a path that matches no file is answered with the
// starter page. Every answer carries "Access-Control-Allow-Origin: <allowed_origin>". Only when
// the store has no usable "/index.html" can the answer be 500 "asset not found: <name>".
skiff::HttpResponse serve_local_origin(const AssetStore& store, std::string_view request_url,
                                       std::string_view local_origin,
                                       std::string_view allowed_origin);

// The origin a web view's local-origin answers admit, from the address its window was created
// with: "null" for data addresses and addresses without a host; the origin of an http(s)
// address; the local-origin form of any other scheme.
std::string allowed_origin_for(const skiff::Url& window_url, skiff::SchemeConvention convention);
std::string allowed_origin_for(const skiff::Url& window_url);

}  // namespace corvanta::assets
