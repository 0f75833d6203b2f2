/*
 * Tests the XDG folder rules, glob weight parsing, line splitting, white-space trimming and the
 * reading of globs2 files into a map from lower-case extension to MIME types. The rule tests build
 * a MapEnv from a map, so the real environment is never read. The glob tests write globs2 files
 * into a throw-away home's data and system folders and call read_mime_globs on that home's
 * environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "defaults/text.h"
#include "defaults/xdg.h"
#include "defaults_test_support.h"

namespace kelvara {
namespace {

using defaults::MapEnv;
using Strings = std::vector<std::string>;

// Each row lists the variables set and what every folder rule should return for them.
TEST(DefaultsXdg, FolderRules) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::string data_home, config_home;
    Strings data_dirs, config_dirs, desktops;
  };
  const Strings sys{"/usr/local/share", "/usr/share"};
  // with puts the data home in front of the default system data folders.
  auto with = [](std::string first, Strings rest) {
    rest.insert(rest.begin(), first);
    return rest;
  };
  // The rows show these rules. An unset, empty or relative XDG home falls back under HOME, a
  // trailing slash on HOME is not doubled, and no HOME gives a relative '.local/share'. A set
  // XDG_DATA_DIRS drops its empty items, while an empty one, or one that is not valid UTF-8, gives
  // the defaults. The data home always comes first in the data folders. Desktop names are split on
  // colons, lower-cased and stripped of empty names. A HOME that is not valid UTF-8 is kept byte
  // for byte.
  const Case cases[] = {
      {{{"HOME", "/h"}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {}},
      {{{"HOME", "/h/"}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {}},
      {{}, ".local/share", ".config", with(".local/share", sys), {"/etc/xdg"}, {}},
      {{{"HOME", ""}}, ".local/share", ".config", with(".local/share", sys), {"/etc/xdg"}, {}},
      {{{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {}},
      {{{"HOME", "/h"}, {"XDG_DATA_DIRS", "/a::/b:"}, {"XDG_CONFIG_DIRS", ""}},
       "/h/.local/share",
       "/h/.config",
       {"/h/.local/share", "/a", "/b"},
       {},
       {}},
      {{{"HOME", "/h"}, {"XDG_DATA_DIRS", ""}, {"XDG_CONFIG_DIRS", "\xff"}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {}},
      {{{"HOME", "/h"}, {"XDG_DATA_DIRS", "\xff"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {"ubuntu", "gnome"}},
      {{{"HOME", "/h\xff"}, {"XDG_CURRENT_DESKTOP", "::KDE:"}},
       "/h\xff/.local/share",
       "/h\xff/.config",
       with("/h\xff/.local/share", sys),
       {"/etc/xdg"},
       {"kde"}},
      {{{"HOME", "/h"}, {"XDG_CURRENT_DESKTOP", "\xff"}},
       "/h/.local/share",
       "/h/.config",
       with("/h/.local/share", sys),
       {"/etc/xdg"},
       {}},
  };
  for (const Case& c : cases) {
    MapEnv env(c.vars);
    // SCOPED_TRACE prints the row's variables with any of the five checks that fails.
    SCOPED_TRACE(testing::PrintToString(c.vars));
    EXPECT_EQ(defaults::xdg_data_home(env), c.data_home);
    EXPECT_EQ(defaults::xdg_config_home(env), c.config_home);
    EXPECT_EQ(defaults::xdg_data_dirs(env), c.data_dirs);
    EXPECT_EQ(defaults::xdg_config_dirs(env), c.config_dirs);
    EXPECT_EQ(defaults::xdg_desktop_names(env), c.desktops);
  }
}

TEST(DefaultsXdg, Weights) {
  // A weight is decimal digits with at most one leading '+', up to 4294967295. Overflow, a minus
  // sign, leading space, no digits or a doubled '+' all give 50.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"60", 60},         {"+60", 60}, {"0", 0},    {"007", 7},  {"4294967295", 4294967295u},
      {"4294967296", 50}, {"-5", 50},  {" 50", 50}, {"abc", 50}, {"", 50},
      {"+", 50},          {"++6", 50},
  };
  for (const auto& [field, weight] : cases)
    EXPECT_EQ(defaults::parse_weight(field), weight) << field;
}

TEST(DefaultsXdg, LinesAndWhiteSpace) {
  using V = std::vector<std::string_view>;
  // A final newline ends the last line instead of starting an empty one. CRLF counts as one break,
  // and two bare newlines give two empty lines.
  EXPECT_EQ(defaults::split_lines(""), V{});
  EXPECT_EQ(defaults::split_lines("a\n"), V{"a"});
  EXPECT_EQ(defaults::split_lines("a\r\nb"), (V{"a", "b"}));
  EXPECT_EQ(defaults::split_lines("\n\n"), (V{"", ""}));
  // U+0085, U+00A0, U+3000 and U+205F are white space; U+FEFF is not.
  EXPECT_EQ(defaults::trim_ws("\xc2\x85\xc2\xa0 a b\t\xe3\x80\x80\xe2\x81\x9f"), "a b");
  // trim_ws leaves a leading byte-order mark and the text after it untouched.
  EXPECT_EQ(defaults::trim_ws("\xef\xbb\xbf"
                              "a"),
            "\xef\xbb\xbf"
            "a");
}

// The map from the data home's and a system folder's globs2 files.
TEST(DefaultsXdg, GlobMap) {
  struct Case {
    const char* name;
    std::string user, system;
    std::map<std::string, Strings> expected;  // keys checked; absent = empty
  };
  // Only '*.ext' patterns make keys, lower-cased and with inner dots kept, as in 'tar.gz';
  // brackets, '?', a '*' extension or a pattern without '*.' make no key. The data home's file is
  // read first, and a type keeps the weight of its first line: mine keeps 10 and ranks after
  // other's 50. Equal weights keep read order. One bad UTF-8 line skips its whole file. Extra
  // fields are ignored, and fields are not trimmed.
  const Case cases[] = {
      {"plain", "", "50:text/plain:*.txt\n", {{"txt", {"text/plain"}}}},
      {"dotted key", "", "50:application/x-tgz:*.tar.gz\n", {{"tar.gz", {"application/x-tgz"}}}},
      {"no pattern keys",
       "",
       "50:a/b:*.[Ff]oo\n50:a/c:*.*\n50:a/d:README\n50:a/e:*.x?\n",
       {{"[ff]oo", {}}, {"*", {}}, {"readme", {}}, {"x?", {}}}},
      {"case-sensitive twins skipped",
       "",
       "50:text/x-c++src:*.C:cs\n50:text/x-c++src:*.C\n50:text/x-csrc:*.c:cs\n50:text/x-csrc:*.c\n",
       {{"c", {"text/x-csrc"}}}},
      {"upper case without flag", "", "50:text/markdown:*.Md\n", {{"md", {"text/markdown"}}}},
      {"first weight kept",
       "10:a/mine:*.k\n",
       "90:a/mine:*.k\n50:a/other:*.k\n",
       {{"k", {"a/other", "a/mine"}}}},
      {"equal weights keep order", "50:a/one:*.k\n", "50:a/two:*.k\n", {{"k", {"a/one", "a/two"}}}},
      {"CRLF and last line", "", "50:a/x:*.x\r\n60:a/y:*.y", {{"x", {"a/x"}}, {"y", {"a/y"}}}},
      {"invalid UTF-8 skips the file",
       "50:a/x:*.x\n\xff\n",
       "50:a/y:*.y\n",
       {{"x", {}}, {"y", {"a/y"}}}},
      {"one colon", "", "50:a/x\n", {{"x", {}}}},
      {"flags and more", "", "50:a/t:*.k:cs:extra\n", {{"k", {"a/t"}}}},
      {"fields untrimmed", "", "50: text/plain:*.txt\n", {{"txt", {" text/plain"}}}},
  };
  for (const Case& c : cases) {
    test::XdgHome home;
    // The user file is written only when a row gives one, so most rows test the system file alone.
    if (!c.user.empty()) test::put(home / "data/mime/globs2", c.user);
    test::put(home / "sys/mime/globs2", c.system);
    defaults::ExtensionMimeMap map = defaults::read_mime_globs(home.env());
    for (const auto& [key, types] : c.expected) {
      auto it = map.find(key);
      // A missing key compares as an empty list, which is how a row says that a key must not
      // appear.
      EXPECT_EQ(it == map.end() ? Strings{} : it->second, types) << c.name << " " << key;
    }
  }
}

// Reads the machine's own MIME database and skips when it is absent. HOME points at a folder that
// does not exist, so only /usr/share is read.
TEST(DefaultsXdg, SystemDatabase) {
  if (!std::filesystem::exists("/usr/share/mime/globs2")) GTEST_SKIP() << "no MIME database";
  MapEnv env({{"HOME", "/nonexistent"}, {"XDG_DATA_DIRS", "/usr/share"}});
  defaults::ExtensionMimeMap map = defaults::read_mime_globs(env);
  // front() is the type that ranks first by weight for the extension.
  EXPECT_EQ(map["txt"].front(), "text/plain");
  EXPECT_EQ(map["md"].front(), "text/markdown");
  EXPECT_EQ(map["cbz"].front(), "application/vnd.comicbook+zip");
  EXPECT_TRUE(map.count("tar.gz"));
  EXPECT_FALSE(map.count("mdown"));
  // 'c' lists text/x-csrc alone, so the upper-case pattern's type does not join the lower-case
  // key.
  EXPECT_EQ(map["c"], Strings{"text/x-csrc"});
}

}  // namespace
}  // namespace kelvara
