// The local-origin handler, given any request URL: it answers only with the bytes of a file of
// the asset store (never anything from outside it), and every answer carries the web view's
// allowed origin exactly once.
// Input: one byte (bit 0: the URL starts with the local origin; bit 1: the Windows form of the
// local origin), then the rest of the URL.
#include <set>
#include <string>
#include <vector>

#include "assets/asset_store.hpp"
#include "assets/local_origin.hpp"
#include "invariant.hpp"
#include "skiff/core/text_decoding.hpp"

namespace {

using corvanta::fuzz::require;
namespace assets = corvanta::assets;

constexpr std::string_view kAllowedOrigin = "https://erp.corvanta.com";

// Every body the store can give: each file's bytes, and for pages their text as served.
const std::set<std::vector<std::uint8_t>>& store_bodies() {
  static const std::set<std::vector<std::uint8_t>> bodies = [] {
    std::set<std::vector<std::uint8_t>> all;
    const auto& store = assets::embedded_store();
    for (const auto& file : store.files()) {
      auto bytes = store.get(file.key);
      require(bytes.has_value(), "every stored file decompresses", file.key);
      all.insert(*bytes);
      const std::string text =
          skiff::utf8_lossy({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
      all.insert(std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    return all;
  }();
  return bodies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view local_origin =
      (data[0] & 2) ? "http://skiff.localhost" : "skiff://localhost";
  std::string url = (data[0] & 1) ? std::string(local_origin) : std::string();
  url += corvanta::fuzz::as_text(data + 1, size - 1);

  const skiff::HttpResponse response =
      assets::serve_local_origin(assets::embedded_store(), url, local_origin, kAllowedOrigin);

  int allowed_origin_headers = 0;
  for (const auto& header : response.headers) {
    if (skiff::find_header({header}, "Access-Control-Allow-Origin")) {
      ++allowed_origin_headers;
      require(header.value == kAllowedOrigin, "the allowed origin is the web view's", header.value);
    }
  }
  require(allowed_origin_headers == 1, "every answer carries the allowed origin once", url);
  require(response.status == 200, "a store with a starter page answers every path", url);
  require(store_bodies().contains(response.body), "every answer comes from the store", url);
  return 0;
}
