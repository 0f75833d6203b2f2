// The page's files, compiled in as raw Brotli streams.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvara {

struct AssetEntry {
  std::string_view key;    // "/index.html", "/assets/<name>-<hash>.<ext>"
  std::uint64_t offset;    // into the blob
  std::uint64_t size;      // compressed size
  std::uint64_t raw_size;  // decompressed size
  std::string_view mime;   // by extension
};

struct PageHashes {
  std::string_view page_key;
  std::span<const std::string_view> hashes;  // "'sha256-…'"
};

// Tables as the generator writes them: entries sorted by key.
struct AssetTables {
  std::span<const AssetEntry> entries;
  const unsigned char* blob = nullptr;
  std::span<const std::string_view> global_hashes;
  std::span<const PageHashes> page_hashes;
};

class AssetIndex {
 public:
  explicit AssetIndex(AssetTables tables) : t_(tables) {}
  // Decompressed bytes of exactly that key ("/" put in front when missing);
  // nothing for an unknown key or a stream that fails to decompress to its
  // recorded size.
  std::optional<std::string> asset_get(std::string_view key) const;
  const AssetEntry* find(std::string_view key) const;
  std::vector<std::pair<std::string_view, std::span<const unsigned char>>> asset_entries() const;
  // Global hashes followed by the page's own inline-script hashes.
  std::vector<std::string> asset_script_hashes(std::string_view page_key) const;
  const AssetTables& tables() const { return t_; }

 private:
  AssetTables t_;
};

// Written by the generator into assets_index.cpp.
AssetTables compiled_asset_tables();

}  // namespace kelvara
