/*
 * Tests normalise_url, which returns one spelling of a URL or nullopt. The scheme is lower-cased
 * while host case and valid escapes stay; a space becomes %20. Control characters, relative
 * references, malformed escapes and the empty string are refused.
 */
#include "core/url_normalise.h"

#include <gtest/gtest.h>

using kelvara::normalise_url;

TEST(UrlNormalise, WritesOneSpellingOrRefuses) {
  struct Case {
    const char* url;
    std::optional<std::string> out;
  };
  // javascript: passes, since only the spelling is judged here; the newline row shows that a
  // second URL cannot ride after a line break.
  const Case cases[] = {
      {"https://x", "https://x"},
      {"HTTPS://Example.com/A%20b?q=1#f", "https://Example.com/A%20b?q=1#f"},
      {"MailTo:a@b", "mailto:a@b"},
      {"tel:1", "tel:1"},
      {"https://x/a b", "https://x/a%20b"},
      {"javascript:x", "javascript:x"},
      {"https://x/\nfile:///etc/passwd", std::nullopt},
      {"https://x/\t", std::nullopt},
      {"https://x/\x7f", std::nullopt},
      {"relative/x", std::nullopt},
      {"https://x/%zz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalise_url(c.url), c.out) << c.url;
  }
}
