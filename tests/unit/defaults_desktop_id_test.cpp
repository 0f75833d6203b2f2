/*
 * Tests own_desktop_id, which searches desktop entries under a temporary XDG home for one whose
 * Exec names the given program and returns that entry's file name. A bundle whose APPDIR holds the
 * program gets "kelvara.desktop" instead of such a match. The command-line tool's desktop-id
 * output is tested last. Each case gets a fresh XdgHome, and a setup function fills it before the
 * search.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "defaults/desktop_id.h"
#include "defaults_test_support.h"

namespace kelvara {
namespace {

using test::put;
using test::XdgHome;

// Only the Exec line varies; the header, type and name are fixed.
std::string entry(const std::string& exec_line) {
  return "[Desktop Entry]\nType=Application\nName=K\n" + exec_line + "\n";
}

TEST(DefaultsDesktopId, FoundByExec) {
  struct Case {
    const char* name;
    std::function<void(XdgHome&)> setup;
    std::string exe;
    std::optional<std::string> id;
  };
  const std::string exe = "/opt/x/kelvara";
  // A bare program name matches the full path. Doubled slashes, "." parts and a final slash are
  // folded, but ".." is compared literally. Only the first Exec word counts, so a launcher such as
  // env hides the program. A path that has lost its "(deleted)" mark still matches.
  const Case cases[] = {
      {"bare name",
       [](XdgHome& h) { put(h / "sys/applications/k.desktop", entry("Exec=kelvara %F")); }, exe,
       "k.desktop"},
      {"path with doubled and dot parts",
       [](XdgHome& h) {
         put(h / "sys/applications/k.desktop", entry("Exec=\"/opt//x/./kelvara/\" %F"));
       },
       exe, "k.desktop"},
      {"dot-dot is literal",
       [](XdgHome& h) {
         put(h / "sys/applications/k.desktop", entry("Exec=\"/opt/x/../x/kelvara\""));
       },
       exe, std::nullopt},
      {"launcher word first",
       [](XdgHome& h) { put(h / "sys/applications/k.desktop", entry("Exec=env kelvara")); }, exe,
       std::nullopt},
      {"names that are not entries",
       [](XdgHome& h) {
         // A bare ".desktop" name, a name with another suffix and an entry in a subfolder are all
         // passed over.
         put(h / "sys/applications/.desktop", entry("Exec=kelvara"));
         put(h / "sys/applications/x.desktop.bak", entry("Exec=kelvara"));
         put(h / "sys/applications/sub/x.desktop", entry("Exec=kelvara"));
       },
       exe, std::nullopt},
      {"data home first",
       [](XdgHome& h) {
         // The data home is searched before the system folders, so the user's entry wins.
         put(h / "sys/applications/sys.desktop", entry("Exec=kelvara"));
         put(h / "data/applications/mine.desktop", entry("Exec=kelvara"));
       },
       exe, "mine.desktop"},
      {"action group",
       [](XdgHome& h) {
         // An Exec inside a Desktop Action group counts even though the main Exec names another
         // program.
         put(h / "sys/applications/k.desktop",
             entry("Exec=other\n[Desktop Action new]\nName=N\nExec=kelvara --new"));
       },
       exe, "k.desktop"},
      {"FIFO beside the match",
       [](XdgHome& h) {
         put(h / "sys/applications/k.desktop", entry("Exec=kelvara"));
         // A FIFO named like an entry must not stop the search; reading one would wait for a
         // writer.
         mkfifo((h / "sys/applications/a.desktop").c_str(), 0644);
       },
       exe, "k.desktop"},
      {"unsafe name skipped",
       [](XdgHome& h) { put(h / "sys/applications/a;b.desktop", entry("Exec=kelvara")); }, exe,
       std::nullopt},
      {"replaced by an upgrade",
       [](XdgHome& h) { put(h / "sys/applications/k.desktop", entry("Exec=/usr/bin/kelvara %F")); },
       defaults::without_deleted_mark("/usr/bin/kelvara (deleted)"), "k.desktop"},
  };
  for (const Case& c : cases) {
    // A fresh home per case keeps files from one case out of the next.
    XdgHome home;
    c.setup(home);
    EXPECT_EQ(defaults::own_desktop_id(home.env(), c.exe), c.id) << c.name;
  }
}

// A leaked APPIMAGE is not a bundle: only one whose APPDIR holds the
// running program counts.
TEST(DefaultsDesktopId, BundleNeedsItsFolder) {
  XdgHome home;
  put(home / "bundle.AppImage", "x");
  put(home / "appdir/usr/bin/kelvara", "x");
  put(home / "other/kelvara", "x");
  std::filesystem::create_directories(home / "folder");
  put(home / "sys/applications/k.desktop", entry("Exec=kelvara"));
  const std::string inside = home / "appdir/usr/bin/kelvara";
  struct Case {
    const char* name;
    std::optional<std::string> appimage, appdir;
    std::string exe;
    std::string id;
  };
  // With a valid bundle, kelvara.desktop wins over the matching k.desktop. A missing APPDIR, a
  // program outside APPDIR, a missing APPIMAGE, or an APPIMAGE that is a folder each fall back to
  // the Exec match.
  const Case cases[] = {
      {"valid bundle", home / "bundle.AppImage", home / "appdir", inside, "kelvara.desktop"},
      {"no APPDIR", home / "bundle.AppImage", std::nullopt, inside, "k.desktop"},
      {"foreign APPDIR", home / "bundle.AppImage", home / "appdir", home / "other/kelvara",
       "k.desktop"},
      {"missing APPIMAGE", home / "gone.AppImage", home / "appdir", inside, "k.desktop"},
      {"APPIMAGE a folder", home / "folder", home / "appdir", inside, "k.desktop"},
  };
  for (const Case& c : cases) {
    defaults::MapEnv env = home.env();
    if (c.appimage) env.set("APPIMAGE", *c.appimage);
    if (c.appdir) env.set("APPDIR", *c.appdir);
    EXPECT_EQ(defaults::own_desktop_id(env, c.exe).value_or(""), c.id) << c.name;
  }
}

// The tool's own /proc/self/exe is found through an entry that names it.
TEST(DefaultsDesktopId, CommandLine) {
  XdgHome home;
  // The path is made canonical so that the entry names the same path the tool sees for itself;
  // once the entry is removed, the output is empty.
  std::string cli = std::filesystem::canonical(test::defaults_cli());
  test::desktop_entry(home / "data/applications/k-test.desktop", cli);
  EXPECT_EQ(test::run_with(home.vars, {cli, "desktop-id"}).out, "k-test.desktop\n");
  std::filesystem::remove(home / "data/applications/k-test.desktop");
  EXPECT_EQ(test::run_with(home.vars, {cli, "desktop-id"}).out, "");
}

}  // namespace
}  // namespace kelvara
