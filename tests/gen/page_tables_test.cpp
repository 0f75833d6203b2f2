// The generated page-file tables over tests/fixtures/dist.
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "core/asset_index.h"

namespace {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string decode(const kelvara::AssetEntry& e, const unsigned char* blob) {
  std::string out(e.raw_size + 1, '\0');
  size_t size = out.size();
  if (BrotliDecoderDecompress(e.size, blob + e.offset, &size,
                              reinterpret_cast<uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return "<undecodable>";
  out.resize(size);
  return out;
}

TEST(GeneratedPageTables, EveryEntryRoundTripsToItsFile) {
  const kelvara::AssetTables t = kelvara::compiled_asset_tables();
  struct Row {
    std::string_view key, mime;
  };
  const Row rows[] = {
      {"/assets/app-abc123.js", "text/javascript"},
      {"/assets/f-2.woff2", "font/woff2"},
      {"/assets/x-1.wasm", "application/wasm"},
      {"/index.html", "text/html; charset=utf-8"},
  };
  ASSERT_EQ(t.entries.size(), std::size(rows));
  std::uint64_t offset = 0;
  for (size_t i = 0; i < t.entries.size(); ++i) {
    const kelvara::AssetEntry& e = t.entries[i];
    SCOPED_TRACE(std::string(e.key));
    EXPECT_EQ(e.key, rows[i].key);  // sorted by key
    EXPECT_EQ(e.mime, rows[i].mime);
    EXPECT_EQ(e.offset, offset);  // streams back to back
    offset += e.size;
    const std::string raw = read(KELVARA_FIXTURE_DIST + std::string(e.key));
    EXPECT_EQ(e.raw_size, raw.size());
    EXPECT_EQ(decode(e, t.blob), raw);
  }
}

// Expected values from `openssl dgst -sha256 -binary FILE | base64`.
TEST(GeneratedPageTables, ScriptHashes) {
  const kelvara::AssetTables t = kelvara::compiled_asset_tables();
  // Only the .js file: the .wasm and .woff2 files are no scripts.
  ASSERT_EQ(t.global_hashes.size(), 1u);
  EXPECT_EQ(t.global_hashes[0], "'sha256-eElWkC49bIvobCd3OUhbLGA7Ua23bJ4YbELoUM4D9IU='");

  // The fixture's inline script has CRLF and a lone CR; the hash is over
  // the text with both turned into LF (over the raw text it would be
  // 'sha256-d4iGfhNlLJ82H4K19wWEqPu+lbJ9gsTU4SGk1Bl3wfU=').
  ASSERT_NE(read(KELVARA_FIXTURE_DIST "/index.html").find("\r\n"), std::string::npos);
  ASSERT_EQ(t.page_hashes.size(), 1u);
  EXPECT_EQ(t.page_hashes[0].page_key, "/index.html");
  ASSERT_EQ(t.page_hashes[0].hashes.size(), 1u);
  EXPECT_EQ(t.page_hashes[0].hashes[0], "'sha256-4cKTiiipyu0obNd1KEddECOInHSSlmpEol5n1rUHs24='");
}

}  // namespace
