/*
 * Checks small helpers one by one: OS error wording, ASCII-only lowercasing, the data and cache
 * folders derived from HOME and the XDG variables, random tokens and their comparison, the page
 * URI check, and MIME types chosen by extension. EnvGuard saves the environment variables the
 * folder test changes and puts them back when that test ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "base/mime.h"
#include "base/os_error.h"
#include "core/asset_index.h"
#include "core/data_folder.h"
#include "core/sender_check.h"

namespace kelvara {
namespace {

TEST(OsError, CLocaleWordingAndNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
  // Only ASCII letters are lowered. The two bytes above 0x7F pass through as they are.
  EXPECT_EQ(ascii_lower("INI.PDF \xc4\xb0x"), "ini.pdf \xc4\xb0x");
}

// Records each named variable, or its absence, at construction. The names are kept as pointers, so
// they must outlive the guard, as string literals do.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<const char*> names) {
    for (const char* n : names) {
      const char* v = getenv(n);
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    // Each variable that was set gets its saved value back, and each one that was absent is unset
    // again.
    for (auto& [n, v] : saved_) v ? setenv(n, v->c_str(), 1) : unsetenv(n);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DataFolder, XdgThenHome) {
  EnvGuard guard({"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"});
  struct Case {
    const char *home, *xdg;
    std::optional<std::string> data;
  };
  // XDG_DATA_HOME counts only when it is absolute. A relative or empty value falls back to
  // HOME/.local/share. An unset or empty HOME gives nullopt unless XDG supplies an absolute
  // folder.
  const Case cases[] = {
      {"/h", "/x", "/x/com.dornwick.kelvara"},
      {"/h", "rel", "/h/.local/share/com.dornwick.kelvara"},
      {"/h", "", "/h/.local/share/com.dornwick.kelvara"},
      {"/h", nullptr, "/h/.local/share/com.dornwick.kelvara"},
      {nullptr, nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
      {nullptr, "/x", "/x/com.dornwick.kelvara"},
  };
  for (const Case& c : cases) {
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app_data_folder(), c.data) << (c.home ? c.home : "-") << " " << (c.xdg ? c.xdg : "-");
  }
  // The cache folder falls back to HOME/.cache when XDG_CACHE_HOME is unset.
  setenv("HOME", "/h", 1);
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(app_cache_folder(), "/h/.cache/com.dornwick.kelvara");
}

TEST(SenderCheck, TokensAndPageAddress) {
  std::set<std::string> seen;
  // Fifty tokens, each 32 lowercase hex characters, are expected to be all distinct.
  for (int i = 0; i < 50; ++i) {
    std::string t = random_token();
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 50u);
  // A length difference alone, such as "00ff" against "00ff0", must compare unequal.
  EXPECT_TRUE(tokens_equal("00ff", "00ff"));
  EXPECT_FALSE(tokens_equal("00ff", "00fe"));
  EXPECT_FALSE(tokens_equal("00ff", "00ff0"));
  EXPECT_TRUE(is_page_uri("kelvara://localhost/"));
  EXPECT_TRUE(is_page_uri("kelvara://localhost/index.html"));
  // Rejected: a host with no trailing path, a host that only starts with "localhost", another
  // host, another scheme, and the empty string.
  for (const char* uri : {"kelvara://localhost", "kelvara://localhost.evil/", "kelvara://evil/",
                          "https://localhost/", "about:blank", ""})
    EXPECT_FALSE(is_page_uri(uri)) << uri;
}

TEST(Mime, ByExtensionNeverSniffed) {
  // Extensions match in any case. A final segment with no dot gives octet-stream even when a
  // folder name ends in ".js".
  const std::pair<const char*, const char*> cases[] = {
      {"/assets/app-1.js", "text/javascript"},
      {"/assets/w-1.MJS", "text/javascript"},
      {"/assets/x-1.wasm", "application/wasm"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/f-2.woff2", "font/woff2"},
      {"/a/b.PDF", "application/pdf"},
      {"/assets/a.bcmap", "application/octet-stream"},
      {"/assets/a.pfb", "application/octet-stream"},
      {"/dir.js/noext", "application/octet-stream"},
      {"/a/clip.webm", "video/webm"},
      {"/a/s.wav", "audio/wav"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_for_path(path), type) << path;
}

}  // namespace
}  // namespace kelvara
