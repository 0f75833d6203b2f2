// The generated application context.
#include <sstream>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app_context.h"

namespace {

// Builds the context from the compiled asset tables; each test builds its own copy.
kelvara::ApplicationContext context() {
  return kelvara::build_application_context(kelvara::AssetIndex(kelvara::compiled_asset_tables()));
}

TEST(GeneratedContext, MainWindowRecord) {
  const auto c = context();
  // Exactly one window is configured, and its create flag is false.
  ASSERT_EQ(c.config.windows.size(), 1u);
  const kelvara::WindowConfig& w = c.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Kelvara");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1040, 720));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(640, 420));
  EXPECT_FALSE(w.create);
  EXPECT_TRUE(w.drag_drop_enabled);
}

TEST(GeneratedContext, PackageIconAndHead) {
  const auto c = context();
  EXPECT_EQ(c.config.product_name, "Kelvara");
  EXPECT_EQ(c.config.identifier, "com.dornwick.kelvara");
  EXPECT_EQ(c.config.version, "0.2.1");
  EXPECT_EQ(c.package.version.major, 0u);
  EXPECT_EQ(c.package.version.minor, 2u);
  EXPECT_EQ(c.package.version.patch, 1u);
  EXPECT_EQ(c.package.version.pre, "");
  EXPECT_EQ(c.package.name, "Kelvara");
  EXPECT_EQ(c.package.package_id, "kelvara");
  // The expected authors come from a build macro, so the test follows the build's package data.
  EXPECT_EQ(c.package.authors, KELVARA_EXPECT_AUTHORS);
  EXPECT_EQ(c.config.bundle_icon.size(), 5u);

  // 4096 bytes at four per pixel is 1024 pixels; the loop reads every fourth byte from index 3,
  // the alpha channel.
  EXPECT_EQ(c.icon.size(), 4096u);
  bool any_alpha = false, any_clear = false;
  for (size_t i = 3; i < c.icon.size(); i += 4) {
    any_alpha = any_alpha || c.icon[i] != 0;
    any_clear = any_clear || c.icon[i] == 0;
  }
  EXPECT_TRUE(any_alpha);
  EXPECT_TRUE(any_clear);  // rounded corners: the alpha is real, not added opaque
}

TEST(GeneratedContext, PolicyDirectivesInOrder) {
  const auto c = context();
  const char* names[] = {"default-src", "script-src", "worker-src", "style-src",
                         "img-src",     "font-src",   "media-src",  "connect-src",
                         "frame-src",   "object-src", "base-uri",   "form-action"};
  // The policy is compared name by name against this list, so directive order matters.
  ASSERT_EQ(c.config.csp.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(c.config.csp[i].first, names[i]);
  // Returns the sources of the first directive with that name, or an empty text when it is absent.
  auto sources = [&](std::string_view name) {
    for (const auto& [n, s] : c.config.csp)
      if (n == name) return s;
    return std::string();
  };
  EXPECT_EQ(sources("style-src"), "'self' 'unsafe-inline' blob: data:");
  // Pictures come from the program, documents and the site's origin, never a whole scheme.
  const std::string img = sources("img-src");
  // rfind with position 0 tests that img-src starts with these sources; the loop then refuses a
  // bare http: or https: word anywhere in it.
  EXPECT_EQ(img.rfind("'self' asset: blob: data:", 0), 0u);
  std::istringstream words(img);
  for (std::string word; words >> word;) EXPECT_TRUE(word != "https:" && word != "http:") << img;
  EXPECT_EQ(sources("font-src"), "'self' asset: blob: data:");
  EXPECT_EQ(sources("media-src"), sources("font-src"));
  const std::string connect = sources("connect-src");
  EXPECT_EQ(connect.rfind("'self' ipc: asset: blob: data:", 0), 0u);
  EXPECT_NE(connect.back(), ' ');  // an empty origin list leaves nothing behind
  EXPECT_EQ(c.config.dangerous_disable_asset_csp_modification,
            std::vector<std::string>{"style-src"});
  EXPECT_TRUE(c.config.asset_protocol.enable);
  EXPECT_EQ(c.config.asset_protocol.scope, std::vector<std::string>{"**"});
}

TEST(GeneratedContext, UpdaterSettingsFollowTheBuild) {
  const auto c = context();
  // The endpoint list holds the build's endpoint, or is empty when the build gives none.
  const std::string expected = KELVARA_EXPECT_UPDATE_ENDPOINT;
  kelvara::Json endpoints = kelvara::Json::array();
  if (!expected.empty()) endpoints.push_back(expected);
  EXPECT_EQ(c.config.updater.at("endpoints"), endpoints);
  EXPECT_EQ(c.config.updater.at("windows").at("installMode"), "passive");
  // Only the type of pubkey is checked, not its content.
  EXPECT_TRUE(c.config.updater.at("pubkey").is_string());
}

}  // namespace
