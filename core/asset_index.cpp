/*
 * Looks up compiled page assets by key and inflates them from one shared Brotli blob. Keys are
 * given a leading slash and found by binary search. asset_get decompresses into a buffer of the
 * recorded raw size. asset_entries exposes the still-compressed spans. asset_script_hashes adds
 * one page's hashes after the global ones.
 */
#include "core/asset_index.h"

#include <brotli/decode.h>

#include <algorithm>

namespace kelvara {
namespace {

std::string with_slash(std::string_view key) {
  return key.starts_with('/') ? std::string(key) : "/" + std::string(key);
}

}  // namespace

const AssetEntry* AssetIndex::find(std::string_view key) const {
  std::string wanted = with_slash(key);
  // lower_bound needs entries in ascending key order; if they are unsorted, a key that is present
  // can be missed.
  auto it = std::lower_bound(t_.entries.begin(), t_.entries.end(), wanted,
                             [](const AssetEntry& e, const std::string& k) { return e.key < k; });
  if (it == t_.entries.end() || it->key != wanted) return nullptr;
  return &*it;
}

std::optional<std::string> AssetIndex::asset_get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry || !t_.blob) return std::nullopt;
  std::string out(entry->raw_size, '\0');
  std::size_t out_size = out.size();
  BrotliDecoderResult result = BrotliDecoderDecompress(
      entry->size, t_.blob + entry->offset, &out_size, reinterpret_cast<uint8_t*>(out.data()));
  // A decoder failure or a result that is short of raw_size answers nothing, so no caller sees a
  // partly filled buffer.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry->raw_size) return std::nullopt;
  return out;
}

std::vector<std::pair<std::string_view, std::span<const unsigned char>>> AssetIndex::asset_entries()
    const {
  std::vector<std::pair<std::string_view, std::span<const unsigned char>>> out;
  out.reserve(t_.entries.size());
  for (const AssetEntry& e : t_.entries)
    out.emplace_back(e.key, std::span<const unsigned char>(t_.blob + e.offset, e.size));
  return out;
}

std::vector<std::string> AssetIndex::asset_script_hashes(std::string_view page_key) const {
  std::vector<std::string> out(t_.global_hashes.begin(), t_.global_hashes.end());
  std::string wanted = with_slash(page_key);
  for (const PageHashes& page : t_.page_hashes)
    if (page.page_key == wanted) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  return out;
}

}  // namespace kelvara
