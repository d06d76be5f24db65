#pragma once
// The asset store: the page files compiled into the program, each held only Brotli-compressed,
// and the content-security hash entries of its pages. The store is read-only and may be read
// from any thread at once.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvanta::assets {

// One page file: its key ("/index.html", "/assets/javascript.svg") and its compressed bytes.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

enum class HashKind { script, style };

// A content-security source expression: "'sha256-" + Base64 digest + "'", 53 characters.
struct HashEntry {
  HashKind kind;
  std::string_view source;

  friend bool operator==(const HashEntry&, const HashEntry&) = default;
};

// The hash entries that belong to one HTML file only.
struct PageHashes {
  std::string_view page_key;
  std::span<const HashEntry> hashes;
};

class AssetStore {
 public:
  // Refers to the given data in place; it must outlive the store (static data of the program).
  AssetStore(std::span<const StoredAsset> files, std::span<const HashEntry> global_hashes,
             std::span<const PageHashes> page_hashes);

  // The plain bytes of the entry with exactly this key, decompressed afresh into a new buffer;
  // nothing when there is no such entry or its bytes do not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // The global hash list followed by the page's own entries.
  std::vector<HashEntry> hashes_for_page(std::string_view html_key) const;

  std::span<const StoredAsset> files() const { return files_; }
  std::span<const HashEntry> global_hashes() const { return global_hashes_; }

 private:
  std::span<const StoredAsset> files_;
  std::span<const HashEntry> global_hashes_;
  std::map<std::string_view, std::span<const std::uint8_t>, std::less<>> by_key_;
  std::map<std::string_view, std::span<const HashEntry>, std::less<>> page_hashes_;
};

// The store compiled from the frontend folder of this build.
const AssetStore& embedded_store();

}  // namespace corvanta::assets
