// The generated command permission table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/app_context.h"

namespace {

// The table comes from a context built on the compiled asset tables. It must hold exactly 111
// keys, sorted and unique, each of the form "plugin:<name>|<command>" with no core key, and each
// with one grant for the main and pop-* windows, limited to local pages.
TEST(GeneratedPermissions, ExactlyTheGrantedKeys) {
  const auto c =
      kelvara::build_application_context(kelvara::AssetIndex(kelvara::compiled_asset_tables()));
  const auto& allowed = c.permissions.allowed;
  ASSERT_EQ(allowed.size(), 111u);
  EXPECT_TRUE(std::is_sorted(allowed.begin(), allowed.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  std::map<std::string, int> per_plugin;
  for (size_t i = 0; i < allowed.size(); ++i) {
    const auto& e = allowed[i];
    SCOPED_TRACE(e.key);
    // In a sorted list a duplicate can only sit next to its twin, so comparing with the previous
    // key proves uniqueness.
    if (i) {
      EXPECT_NE(e.key, allowed[i - 1].key);
    }
    // rfind at position 0 only tests the prefix.
    ASSERT_EQ(e.key.rfind("plugin:", 0), 0u);
    EXPECT_EQ(e.key.find("core:"), std::string::npos);
    const size_t bar = e.key.find('|');
    ASSERT_NE(bar, std::string::npos);
    // 7 is the length of "plugin:", so "plugin:window|close" counts toward "window".
    ++per_plugin[e.key.substr(7, bar - 7)];
    ASSERT_EQ(e.grants.size(), 1u);
    EXPECT_EQ(e.grants[0].windows, (std::vector<std::string>{"main", "pop-*"}));
    EXPECT_TRUE(e.grants[0].local_pages_only);
    // Only opener's open_path carries a path scope, "**"; every other grant must have an empty
    // one.
    const std::vector<std::string> scope = e.key == "plugin:opener|open_path"
                                               ? std::vector<std::string>{"**"}
                                               : std::vector<std::string>{};
    EXPECT_EQ(e.grants[0].path_scope, scope);
  }
  // The counts sum to 111, matching the size checked above.
  const std::map<std::string, int> expected = {{"app", 8},     {"clipboard-manager", 1},
                                               {"dialog", 3},  {"event", 4},
                                               {"image", 5},   {"menu", 22},
                                               {"opener", 3},  {"path", 8},
                                               {"process", 1}, {"resources", 1},
                                               {"tray", 12},   {"updater", 4},
                                               {"webview", 5}, {"window", 34}};
  EXPECT_EQ(per_plugin, expected);

  auto has = [&](std::string_view key) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const auto& e) { return e.key == key; });
  };
  // Granted and withheld commands of the same plugin are checked side by side: process restart is
  // present but exit is not, and window close is present but minimize is not.
  EXPECT_TRUE(has("plugin:app|shell_version"));
  EXPECT_TRUE(has("plugin:window|close"));
  EXPECT_TRUE(has("plugin:window|internal_toggle_maximize"));
  EXPECT_TRUE(has("plugin:process|restart"));
  EXPECT_FALSE(has("plugin:process|exit"));
  EXPECT_FALSE(has("plugin:window|minimize"));

  EXPECT_EQ(c.permissions.opener_urls,
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

}  // namespace
