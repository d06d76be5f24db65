#include "assets/asset_store.hpp"

#include "assets/brotli_decode.hpp"

namespace corvanta::assets {

AssetStore::AssetStore(std::span<const StoredAsset> files, std::span<const HashEntry> global_hashes,
                       std::span<const PageHashes> page_hashes)
    : files_(files), global_hashes_(global_hashes) {
  for (const auto& file : files_) by_key_.emplace(file.key, file.compressed);
  for (const auto& page : page_hashes) page_hashes_.emplace(page.page_key, page.hashes);
}

std::optional<std::vector<std::uint8_t>> AssetStore::get(std::string_view key) const {
  auto found = by_key_.find(key);
  if (found == by_key_.end()) return std::nullopt;
  return brotli_decompress(found->second);
}

std::vector<HashEntry> AssetStore::hashes_for_page(std::string_view html_key) const {
  std::vector<HashEntry> hashes(global_hashes_.begin(), global_hashes_.end());
  if (auto page = page_hashes_.find(html_key); page != page_hashes_.end())
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  return hashes;
}

}  // namespace corvanta::assets
