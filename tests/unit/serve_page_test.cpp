/*
 * Tests that serve_page and build_policy answer requests from a brotli-packed asset index. Pages
 * compresses each fixture file into one shared blob and records an entry for it, and index() wraps
 * those entries and fixed hash tables in an AssetIndex. config() supplies the
 * Content-Security-Policy directives. Each test builds that index, calls serve_page or
 * build_policy for a path, and checks the status, body, headers and policy text it gets back.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "base/mime.h"
#include "core/serve_page.h"

namespace kelvara {
namespace {

std::string compress(std::string_view raw) {
  // The buffer gets Brotli's worst-case size plus 16 spare bytes. `size` is in and out: it holds
  // the capacity going in and the written length coming out, so the resize below trims the buffer
  // to the real compressed length.
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  // ASSERT_TRUE can't be used in a function that returns a value. EXPECT_TRUE records a failure
  // and still returns the buffer.
  EXPECT_TRUE(BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
      reinterpret_cast<const uint8_t*>(raw.data()), &size, reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small page build: sorted entries over one blob, one global hash, one
// inline hash for the index.
class Pages {
 public:
  // claimed_raw_size replaces the recorded raw size when it is nonzero. "/assets/broken-1.js"
  // claims 5 bytes for 2 bytes of text, so the index's size check rejects it.
  struct File {
    std::string_view key, text;
    std::uint64_t claimed_raw_size = 0;  // 0: the real size
  };
  // The constructor keeps the order it is given and does not sort, so callers list files in key
  // order, as fixture() does.
  explicit Pages(std::vector<File> files) {
    for (const File& f : files) {
      std::string packed = compress(f.text);
      // The offset is the blob length before this file is appended. The first file lands at 0 and
      // the second at the first file's packed size. The raw size is the real text length unless it
      // is overridden.
      entries_.push_back({f.key, blob_.size(), packed.size(),
                          f.claimed_raw_size ? f.claimed_raw_size : f.text.size(),
                          mime_for_path(f.key)});
      blob_ += packed;
    }
  }
  // t.blob points into blob_ rather than copying it, and the hash tables are static arrays. Each
  // test keeps its Pages object alive beside the index it builds.
  AssetIndex index() const {
    AssetTables t;
    t.entries = entries_;
    t.blob = reinterpret_cast<const unsigned char*>(blob_.data());
    t.global_hashes = kGlobal;
    t.page_hashes = kPages;
    return AssetIndex(t);
  }

 private:
  static constexpr std::string_view kGlobal[] = {"'sha256-GLOBAL='"};
  static constexpr std::string_view kInline[] = {"'sha256-INLINE='"};
  // Only "/index.html" has a page entry, so only that page's policy gains the inline hash. Every
  // other path gets the global hash alone.
  static constexpr PageHashes kPages[] = {{"/index.html", kInline}};
  std::vector<AssetEntry> entries_;
  std::string blob_;
};

// style-src is listed in dangerous_disable_asset_csp_modification, so it passes into the policy
// exactly as configured, while script-src and media-src are extended.
AppConfig config() {
  AppConfig c;
  c.csp = {
      {"default-src", "'self'"},
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline' blob: data:"},
      {"media-src", "'self' asset: blob: data:"},
      {"connect-src", "'self' ipc: asset: blob: data:"},
      {"object-src", "'none'"},
  };
  c.dangerous_disable_asset_csp_modification = {"style-src"};
  return c;
}

const char* const kIndex = "<!doctype html><script>pre()</script>";

// Eight files in key order: a broken entry whose size won't match, a binary wasm file, a nested
// index, and the pictures frame, which gets its own policy.
Pages fixture() {
  return Pages({{"/about.html", "<p>about"},
                {"/assets/app-abc123.js", "export{}"},
                {"/assets/broken-1.js", "xx", 5},
                {"/assets/csv.worker-d41d8c.js", "onmessage=null"},
                {"/assets/x-1.wasm", std::string_view("\0asm", 4)},
                {"/docs/index.html", "<p>docs"},
                {"/index.html", kIndex},
                {"/pictures-frame.html", "<!doctype html>"}});
}

// A body is a list of segments; the test joins their literal parts in order.
std::string body(const HttpAnswer& a) {
  std::string out;
  for (const BodySegment& s : a.body) out += s.literal;
  return out;
}

// Expected policy for "/": script-src gains the global hash and then the page's inline hash, and
// media-src gains the media origin passed to serve_page. style-src stays as configured because its
// modification is disabled.
const std::string kPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-GLOBAL=' 'sha256-INLINE='; "
    "style-src 'self' 'unsafe-inline' blob: data:; "
    "media-src 'self' asset: blob: data: http://127.0.0.1:4711; "
    "connect-src 'self' ipc: asset: blob: data:; object-src 'none'";

TEST(ServePage, RequestRules) {
  Pages pages = fixture();
  AssetIndex index = pages.index();
  struct Case {
    const char* path;
    const char* body;
    const char* type;
    bool policy;
  };
  // Each case is a path with its expected body and type. An empty path, "/" and an unknown route
  // such as "/settings" all get the index. "/about" resolves to about.html and "/docs/" to
  // docs/index.html. "%2D" decodes to '-'. broken-1.js fails its size check and falls back to the
  // index page.
  const Case cases[] = {
      {"/", kIndex, "text/html; charset=utf-8", true},
      {"", kIndex, "text/html; charset=utf-8", true},
      {"/index.html", kIndex, "text/html; charset=utf-8", true},
      {"/settings", kIndex, "text/html; charset=utf-8", true},
      {"/about", "<p>about", "text/html; charset=utf-8", true},
      {"/docs/", "<p>docs", "text/html; charset=utf-8", true},
      {"/assets/app-abc123.js", "export{}", "text/javascript", true},
      {"/assets/app%2Dabc123.js", "export{}", "text/javascript", true},
      {"/assets/csv.worker-d41d8c.js", "onmessage=null", "text/javascript", true},
      {"/assets/broken-1.js", kIndex, "text/html; charset=utf-8", true},
  };
  for (const Case& c : cases) {
    HttpAnswer a = serve_page(config(), index, c.path, "http://127.0.0.1:4711");
    SCOPED_TRACE(c.path);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(body(a), c.body);
    // The header is looked up in lower case here and in mixed case below, so header() is expected
    // to ignore case.
    ASSERT_TRUE(a.header("content-type"));
    EXPECT_EQ(*a.header("Content-Type"), c.type);
    // Content-Length must equal the byte length of the expected body, for example 8 for
    // "export{}".
    EXPECT_EQ(*a.header("Content-Length"), std::to_string(std::string_view(c.body).size()));
    EXPECT_EQ(*a.header("Cache-Control"), "no-cache");
    const std::string* policy = a.header("Content-Security-Policy");
    EXPECT_EQ(policy != nullptr, c.policy);
  }
  // A worker runs under the policy of its own answer.
  HttpAnswer worker = serve_page(config(), index, "/assets/csv.worker-d41d8c.js", "");
  ASSERT_TRUE(worker.header("Content-Security-Policy"));
  EXPECT_NE(worker.header("Content-Security-Policy")->find("connect-src 'self' ipc: asset:"),
            std::string::npos);
  // The wasm file starts with a NUL byte. The explicit length 4 keeps that byte in both the
  // fixture and the expected body.
  HttpAnswer wasm = serve_page(config(), index, "/assets/x-1.wasm", "");
  EXPECT_EQ(*wasm.header("Content-Type"), "application/wasm");
  EXPECT_EQ(body(wasm), std::string("\0asm", 4));
}

// Compares the whole policy for the index page, then checks that an empty media origin leaves
// media-src unchanged.
TEST(ServePage, PolicyOfTheIndex) {
  Pages pages = fixture();
  HttpAnswer a = serve_page(config(), pages.index(), "/", "http://127.0.0.1:4711");
  EXPECT_EQ(*a.header("Content-Security-Policy"), kPolicy);
  // Without a media origin, media-src stays as configured.
  EXPECT_EQ(build_policy(config(), pages.index(), "/index.html", "").find("4711"),
            std::string::npos);
  // Other pages get only the global hashes.
  EXPECT_NE(build_policy(config(), pages.index(), "/about.html", "")
                .find("script-src 'self' 'wasm-unsafe-eval' 'sha256-GLOBAL=';"),
            std::string::npos);
}

// The pictures frame gets a policy of its own: web images are allowed, scripts are none, and there
// is no connect-src at all.
TEST(ServePage, ThePicturesFrameHasAPolicyOfItsOwn) {
  Pages pages = fixture();
  HttpAnswer a = serve_page(config(), pages.index(), "/pictures-frame.html", "");
  const std::string* policy = a.header("Content-Security-Policy");
  ASSERT_TRUE(policy);
  EXPECT_NE(policy->find("img-src https: data: blob: asset:;"), std::string::npos);
  EXPECT_NE(policy->find("script-src 'none'"), std::string::npos);
  EXPECT_EQ(policy->find("connect-src"), std::string::npos);
  // The page itself takes no web pictures.
  HttpAnswer index = serve_page(config(), pages.index(), "/", "");
  EXPECT_EQ(index.header("Content-Security-Policy")->find("https:"), std::string::npos);
}

// 'self' is inserted after the configured script sources and before the hashes, only because it
// was missing. The style-src line passes through unchanged.
TEST(ServePage, ScriptSrcGainsSelfOnlyWhenMissingAndListedDirectivesStayUntouched) {
  Pages pages = fixture();
  AppConfig c;
  c.csp = {{"script-src", "'wasm-unsafe-eval'"}, {"style-src", "'self'"}};
  EXPECT_EQ(build_policy(c, pages.index(), "/index.html", ""),
            "script-src 'wasm-unsafe-eval' 'self' 'sha256-GLOBAL=' 'sha256-INLINE='; "
            "style-src 'self'");
  // Once script-src is listed as disabled, it keeps only its configured value, with no 'self' and
  // no hashes added.
  c.dangerous_disable_asset_csp_modification = {"script-src"};
  EXPECT_EQ(build_policy(c, pages.index(), "/index.html", ""),
            "script-src 'wasm-unsafe-eval'; style-src 'self'");
}

// With no "/index.html" in the index, the index route and unknown routes answer 404, while an
// existing asset still answers 200.
TEST(ServePage, WithoutAnIndexTheRequestFails) {
  Pages pages(std::vector<Pages::File>{{"/assets/app-abc123.js", "export{}"}});
  AssetIndex index = pages.index();
  EXPECT_EQ(serve_page(config(), index, "/", "").status, 404);
  EXPECT_EQ(serve_page(config(), index, "/settings", "").status, 404);
  EXPECT_EQ(serve_page(config(), index, "/assets/app-abc123.js", "").status, 200);
}

// The leading slash is optional for lookups. A near miss or a size mismatch gives nullopt. Entries
// keep their build order, so index 1 is the script. A path with no page entry gets only the global
// hash.
TEST(AssetIndex, LookupAndDecompression) {
  Pages pages = fixture();
  AssetIndex index = pages.index();
  EXPECT_EQ(index.asset_get("index.html"), kIndex);
  EXPECT_EQ(index.asset_get("/index.html"), kIndex);
  EXPECT_EQ(index.asset_get("/index.htm"), std::nullopt);
  EXPECT_EQ(index.asset_get("/assets/broken-1.js"), std::nullopt);  // size mismatch
  EXPECT_EQ(index.asset_entries().size(), 8u);
  EXPECT_EQ(index.asset_entries()[1].first, "/assets/app-abc123.js");
  EXPECT_EQ(index.asset_script_hashes("/index.html"),
            (std::vector<std::string>{"'sha256-GLOBAL='", "'sha256-INLINE='"}));
  EXPECT_EQ(index.asset_script_hashes("/nothing"), std::vector<std::string>{"'sha256-GLOBAL='"});
}

}  // namespace
}  // namespace kelvara
