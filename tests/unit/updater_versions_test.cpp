/*
 * Tests semver parsing and precedence. v() reports a parse failure as a test failure and falls
 * back to a default Version, so the comparisons still run. The chain checks that each version
 * sorts below the next, above the previous, and equal to itself. Other tables cover which versions
 * count as newer than the running 0.2.1 and which texts are rejected.
 */
#include <gtest/gtest.h>

#include "updater/semver.h"

namespace kelvara::updater {
namespace {

Version v(const char* text) {
  auto parsed = parse_version(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(Version{});
}

TEST(UpdaterVersions, PrecedenceChain) {
  const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                         "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                         "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                         "1.1.0",       "2.0.0",         "10.0.0"};
  // Each neighbouring pair is checked both ways; e.g. beta.2 < beta.11 compares numerically,
  // alpha.1 < alpha.beta puts numeric before alphanumeric, and any prerelease comes before the
  // release.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    EXPECT_LT(compare_precedence(v(chain[i]), v(chain[i + 1])), 0)
        << chain[i] << " < " << chain[i + 1];
    EXPECT_GT(compare_precedence(v(chain[i + 1]), v(chain[i])), 0)
        << chain[i + 1] << " > " << chain[i];
    EXPECT_EQ(compare_precedence(v(chain[i]), v(chain[i])), 0) << chain[i];
  }
}

TEST(UpdaterVersions, NewerThanTheRunningOne) {
  // 0.2.1+b7 differs only in build metadata, so it is not newer; 0.2.1-rc.1 is a prerelease of
  // 0.2.1 and sorts before it.
  const std::pair<const char*, bool> rows[] = {
      {"0.2.2", true},     {"0.3.0-beta", true},  {"1.0.0", true},  {"0.2.1", false},
      {"0.2.1+b7", false}, {"0.2.1-rc.1", false}, {"0.2.0", false}, {"0.1.9", false},
  };
  for (const auto& [text, newer] : rows)
    EXPECT_EQ(compare_precedence(v(text), v("0.2.1")) > 0, newer) << text;
}

TEST(UpdaterVersions, InvalidVersions) {
  // Leading zeros, missing or extra parts, empty identifiers, underscores, surrounding spaces, a
  // sign, and a major that overflows are all refused.
  for (const char* text :
       {"01.2.3", "1.2", "v1.2.3", "", "1.2.3.4", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
        "1.2.3+", "1.2.3-a_b", " 1.2.3", "1.2.3 ", "-1.2.3", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  auto full = parse_version("1.2.3-rc.1+build.7");
  ASSERT_TRUE(full);
  // The prerelease is split at dots, while build metadata stays one string.
  EXPECT_EQ(full->pre, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(full->build, "build.7");
}

}  // namespace
}  // namespace kelvara::updater
