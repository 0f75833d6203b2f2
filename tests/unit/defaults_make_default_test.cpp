/*
 * Tests making the program the default handler. requested_extensions filters a request against the
 * known groups, and make_default_worker edits mimeapps.list under the temporary home. The worker
 * returns JSON of done and kept extensions or an error, and the command-line make_default does the
 * same from its own process. Cases check that GLib reads the result back, file edge cases (links,
 * permissions, encoding, size, leftover temporaries), concurrent writers, and the desktop entry
 * written for a bundle.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "defaults/file_types.h"
#include "defaults/groups.h"
#include "defaults/make_default.h"
#include "defaults_test_support.h"

namespace kelvara {
namespace {

using test::file_bytes;
using test::put;
using test::XdgHome;

// A real, canonical executable, so the entries written name an existing program.
const std::string kExe = std::filesystem::canonical(KELVARA_DEFAULTS_CLI).string();

// Adds the system MIME database, the program's entry k-test.desktop, and a rival entry that claims
// text/markdown.
XdgHome home_with_entry() {
  XdgHome home;
  home.with_system_mime();
  test::desktop_entry(home / "data/applications/k-test.desktop", kExe);
  test::desktop_entry(home / "data/applications/other.desktop", "/usr/bin/true", "text/markdown;");
  return home;
}

// Turns success into its JSON text and failure into "REJECT: " plus the error, so a case is one
// string comparison.
std::string outcome(const XdgHome& home, const std::vector<std::string>& exts) {
  auto picked = defaults::requested_extensions(exts, defaults::file_type_groups());
  Result<Json> r = defaults::make_default_worker(home.env(), kExe, picked);
  return r ? r->dump() : "REJECT: " + r.error;
}

TEST(DefaultsMakeDefault, RequestFiltering) {
  const auto& groups = defaults::file_type_groups();
  using V = std::vector<std::string>;
  // "MD" and ".pdf" are not the known "md" and are dropped, as is the unknown "zzz".
  EXPECT_EQ(defaults::requested_extensions({"MD", "md", ".pdf", "md"}, groups), V{"md"});
  EXPECT_EQ(defaults::requested_extensions({"md", "txt", "md"}, groups), (V{"md", "txt", "md"}));
  EXPECT_EQ(defaults::requested_extensions({".md", "zzz"}, groups), V{});
  // A MIME type needs one slash between non-empty parts and no leading "-", spaces, ";", "=" or
  // line end; the last good example shows the punctuation that is allowed.
  for (const char* bad : {"a", "a/", "/b", "a/b;c", "a/b=c", " a/b", "a/b\n", "-a/b", "a/b/c"})
    EXPECT_FALSE(defaults::valid_mime_type(bad)) << bad;
  for (const char* good :
       {"text/plain", "application/vnd.ms-excel", "text/x-c++src", "a/b!#$&^_.+-"})
    EXPECT_TRUE(defaults::valid_mime_type(good)) << good;
}

// Written through the tool, then read back by GLib and by our own reader.
TEST(DefaultsMakeDefault, GlibAgrees) {
  if (!test::have_program("gio")) GTEST_SKIP() << "no gio";
  struct Case {
    const char* name;
    std::function<void(XdgHome&)> setup;
  };
  const Case cases[] = {
      {"plain", [](XdgHome&) {}},
      {"desktop list",
       [](XdgHome& h) {
         // The setups add a desktop-specific list that names the rival, a repeated section header,
         // and a byte-order mark before the header.
         h.vars["XDG_CURRENT_DESKTOP"] = "GNOME";
         put(h / "cfg/gnome-mimeapps.list",
             "[Default Applications]\ntext/markdown=other.desktop;\n");
       }},
      {"later group",
       [](XdgHome& h) {
         put(h / "cfg/mimeapps.list",
             "[Default Applications]\n[Default Applications]\ntext/markdown=other.desktop;\n");
       }},
      {"byte-order mark",
       [](XdgHome& h) {
         put(h / "cfg/mimeapps.list",
             "\xEF\xBB\xBF[Default Applications]\ntext/plain=other.desktop;\n");
       }},
  };
  for (const Case& c : cases) {
    XdgHome home = home_with_entry();
    c.setup(home);
    // "MD" and ".pdf" are filtered out. mdown is a known extension but has no MIME type here, so
    // it is kept with a reason, while md and txt are done. GLib and the worker's own reader must
    // then both report the program for both types.
    test::Run r = test::run_with(
        home.vars, {kExe, "make_default", R"({"exts":["MD","md","txt","mdown",".pdf"]})"});
    EXPECT_EQ(
        r.out,
        R"({"done":["md","txt"],"kept":["mdown"],"reason":"This system has no file type for these extensions."})"
        "\n")
        << c.name;
    EXPECT_EQ(test::gio_default(home, "text/markdown"), "k-test.desktop") << c.name;
    EXPECT_EQ(test::gio_default(home, "text/plain"), "k-test.desktop") << c.name;
    EXPECT_EQ(defaults::file_types_worker(home.env(), kExe, {"md", "txt"}),
              (std::vector<bool>{true, true}))
        << c.name;
  }
  // The desktop list got no group of its own.
  XdgHome home = home_with_entry();
  // With "GNOME:KDE", the GNOME list that already names text/markdown is edited in place with
  // k-test.desktop put first, and no KDE list is created.
  home.vars["XDG_CURRENT_DESKTOP"] = "GNOME:KDE";
  put(home / "cfg/gnome-mimeapps.list", "[Default Applications]\ntext/markdown=other.desktop;\n");
  EXPECT_EQ(outcome(home, {"md"}), R"({"done":["md"],"kept":[],"reason":null})");
  EXPECT_EQ(file_bytes(home / "cfg/gnome-mimeapps.list"),
            "[Default Applications]\ntext/markdown=k-test.desktop;other.desktop;\n");
  EXPECT_FALSE(std::filesystem::exists(home / "cfg/kde-mimeapps.list"));
}

TEST(DefaultsMakeDefault, FileBehaviour) {
  const bool root = geteuid() == 0;
  const std::string list = "cfg/mimeapps.list";
  struct Case {
    const char* name;
    bool needs_user;
    std::function<void(XdgHome&)> setup;
    std::function<void(XdgHome&, const std::string&)> check;
  };
  // A list that already has a text/plain default, so setting txt must put the program ahead of
  // gedit.
  const std::string da = "[Default Applications]\ntext/plain=gedit.desktop;\n";
  // Builds a check for a refused write: the error matches, the list's bytes are unchanged, and no
  // ".kelvara" temporary is left.
  auto unchanged = [list](const std::string& text, const std::string& err) {
    return [=](XdgHome& h, const std::string& got) {
      EXPECT_EQ(got, "REJECT: " + err);
      EXPECT_EQ(file_bytes(h / list), text);
      EXPECT_FALSE(std::filesystem::exists(h / (list + ".kelvara")));
    };
  };
  // Among the cases, a list of 2 << 20 = 2,097,152 bytes is refused as too large and left intact.
  const Case cases[] = {
      {"link written through", false,
       [&](XdgHome& h) {
         // Writing through a link must edit the target, keep the link, and keep the target's 0600
         // mode.
         put(h / "real.list", da);
         chmod((h / "real.list").c_str(), 0600);
         std::filesystem::create_directories(h / "cfg");
         symlink("../real.list", (h / list).c_str());
       },
       [&](XdgHome& h, const std::string&) {
         EXPECT_TRUE(std::filesystem::is_symlink(h / list));
         EXPECT_NE(file_bytes(h / "real.list").find("text/plain=k-test.desktop;gedit.desktop;"),
                   std::string::npos);
         struct stat st;
         stat((h / "real.list").c_str(), &st);
         EXPECT_EQ(st.st_mode & 07777, 0600u);
       }},
      {"dangling link", false,
       [&](XdgHome& h) {
         std::filesystem::create_directories(h / "cfg");
         // A dangling link is refused, and its target is not created.
         symlink("../gone.list", (h / list).c_str());
       },
       [&](XdgHome& h, const std::string& got) {
         EXPECT_EQ(got, "REJECT: No such file or directory (os error 2)");
         EXPECT_FALSE(std::filesystem::exists(h / "gone.list"));
       }},
      {"read-only list", true,
       [&](XdgHome& h) {
         put(h / list, da);
         chmod((h / list).c_str(), 0444);
       },
       unchanged(da, "Permission denied (os error 13)")},
      {"not UTF-8", false, [&](XdgHome& h) { put(h / list, "\xff\n"); },
       unchanged("\xff\n", "mimeapps.list is not UTF-8 text, so it was left as it is.")},
      {"a folder", false, [&](XdgHome& h) { std::filesystem::create_directories(h / list); },
       [&](XdgHome& h, const std::string& got) {
         EXPECT_EQ(got, "REJECT: Is a directory (os error 21)");
         EXPECT_TRUE(std::filesystem::is_directory(h / list));
       }},
      {"too large", false, [&](XdgHome& h) { put(h / list, std::string(2 << 20, '#')); },
       unchanged(std::string(2 << 20, '#'), "File too large (os error 27)")},
      {"planted temporary link", false,
       [&](XdgHome& h) {
         put(h / "canary", "canary");
         put(h / list, da);
         // A link planted at the temporary name must not be followed: the canary stays as it was
         // while the list is still written.
         symlink((h / "canary").c_str(), (h / (list + ".kelvara")).c_str());
       },
       [&](XdgHome& h, const std::string& got) {
         EXPECT_EQ(got.substr(0, 8), "{\"done\":");
         EXPECT_EQ(file_bytes(h / "canary"), "canary");
         EXPECT_NE(file_bytes(h / list).find("k-test.desktop"), std::string::npos);
       }},
      {"stale temporary file", false, [&](XdgHome& h) { put(h / (list + ".kelvara"), "old"); },
       [&](XdgHome& h, const std::string& got) {
         EXPECT_EQ(got.substr(0, 8), "{\"done\":");
         // A stale temporary file is replaced and is gone after the write.
         EXPECT_FALSE(std::filesystem::exists(h / (list + ".kelvara")));
       }},
      {"folder not writable", true,
       [&](XdgHome& h) {
         put(h / list, da);
         // A folder without write access refuses the write and leaves the list as it was.
         chmod((h / "cfg").c_str(), 0555);
       },
       unchanged(da, "Permission denied (os error 13)")},
  };
  for (const Case& c : cases) {
    if (c.needs_user && root) continue;  // permissions do not bind root
    XdgHome home = home_with_entry();
    c.setup(home);
    // Every case asks for txt alone.
    std::string got = outcome(home, {"txt"});
    SCOPED_TRACE(c.name);
    c.check(home, got);
    // Gives write access back to cfg, which the last case took away.
    chmod((home / "cfg").c_str(), 0755);
  }
}

TEST(DefaultsMakeDefault, NoHomeWritesNothing) {
  XdgHome home = home_with_entry();
  // With neither HOME nor XDG_CONFIG_HOME set, the worker must refuse rather than write relative
  // to the current folder.
  home.vars.erase("HOME");
  home.vars.erase("XDG_CONFIG_HOME");
  std::string cwd = std::filesystem::current_path();
  EXPECT_EQ(outcome(home, {"txt"}), "REJECT: No home folder is known, so nothing was changed.");
  EXPECT_FALSE(std::filesystem::exists(cwd + "/.config/mimeapps.list"));
}

TEST(DefaultsMakeDefault, ConcurrentWritersKeepBoth) {
  XdgHome home = home_with_entry();
  // Two threads, then two processes, each set a different type. All four types must end up in the
  // list, so no writer drops another's lines.
  std::thread a([&] { outcome(home, {"md"}); });
  std::thread b([&] { outcome(home, {"txt"}); });
  a.join();
  b.join();
  test::Run p1, p2;
  std::thread c([&] {
    p1 = test::run_with(home.vars, {kExe, "make_default", R"({"exts":["png"]})"});
  });
  std::thread d([&] {
    p2 = test::run_with(home.vars, {kExe, "make_default", R"({"exts":["pdf"]})"});
  });
  c.join();
  d.join();
  std::string text = file_bytes(home / "cfg/mimeapps.list");
  for (const char* type : {"text/markdown=", "text/plain=", "image/png=", "application/pdf="})
    EXPECT_NE(text.find(type), std::string::npos) << type;
}

TEST(DefaultsMakeDefault, BundleEntry) {
  // Fixed fields replace the old ones, and Exec quotes the path and passes %F. MimeType keeps the
  // existing types in order and appends only new ones: text/plain is already there, and
  // text/markdown is added at the end.
  EXPECT_EQ(
      defaults::bundle_entry_text("[Desktop Entry]\nName=Old\nMimeType=text/plain;image/png;\n",
                                  "/b/K.AppImage", {"text/markdown", "text/plain"}),
      "[Desktop Entry]\nType=Application\nName=Kelvara\nComment=A reader for every kind of "
      "document\n"
      "Exec=\"/b/K.AppImage\" %F\nIcon=kelvara\nTerminal=false\nCategories=Office;Viewer;\n"
      "MimeType=text/plain;image/png;text/markdown;\n");
  // "$", "`", "\"" and "\\" get a backslash, which is itself doubled for the entry's string
  // escaping, so "$" is written as two backslashes and "$". "%" becomes "%%", and a line end or a
  // byte that is not UTF-8 gives nullopt.
  EXPECT_EQ(defaults::desktop_exec_path("/a/$x"), "/a/\\\\$x");
  EXPECT_EQ(defaults::desktop_exec_path("/a\"b`c\\d%e"), "/a\\\\\"b\\\\`c\\\\\\\\d%%e");
  EXPECT_EQ(defaults::desktop_exec_path("/a\nb"), std::nullopt);
  EXPECT_EQ(defaults::desktop_exec_path("/a\xff"), std::nullopt);

  // Under a bundle the entry is written first and names the bundle file.
  XdgHome home;
  home.with_system_mime();
  // A bundle name with a space, "$", backticks, quotes, a backslash and "%" tests the escaping end
  // to end.
  const std::string odd = home / "b $x `id` \"q\" \\ %.AppImage";
  put(odd, "#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/launched\"\n");
  chmod(odd.c_str(), 0755);
  put(home / "appdir/kelvara", "");
  defaults::MapEnv env = home.env();
  env.set("APPIMAGE", odd);
  env.set("APPDIR", home / "appdir");
  // With APPIMAGE and APPDIR set and the program inside APPDIR, the worker writes kelvara.desktop
  // to the data home and names it in mimeapps.list.
  Result<Json> r = defaults::make_default_worker(env, home / "appdir/kelvara", {"md"});
  ASSERT_TRUE(r) << r.error;
  const std::string entry = home / "data/applications/kelvara.desktop";
  EXPECT_NE(file_bytes(entry).find("MimeType=text/markdown;\n"), std::string::npos);
  EXPECT_NE(file_bytes(home / "cfg/mimeapps.list").find("text/markdown=kelvara.desktop;"),
            std::string::npos);
  if (test::have_program("desktop-file-validate")) {
    EXPECT_EQ(test::run_with(home.vars, {"desktop-file-validate", entry}).status, 0)
        << file_bytes(entry);
  }

  // A path with a line end is refused before anything is written.
  XdgHome other;
  other.with_system_mime();
  const std::string bad = other / "a\nb.AppImage";
  put(bad, "");
  put(other / "appdir/kelvara", "");
  env = other.env();
  env.set("APPIMAGE", bad);
  env.set("APPDIR", other / "appdir");
  // The path with a line end fails desktop_exec_path, so neither the applications folder nor the
  // list appears.
  r = defaults::make_default_worker(env, other / "appdir/kelvara", {"md"});
  EXPECT_EQ(r.error, "The program's file name cannot be written into a desktop entry.");
  EXPECT_FALSE(std::filesystem::exists(other / "data/applications"));
  EXPECT_FALSE(std::filesystem::exists(other / "cfg/mimeapps.list"));
}

// The entries the tool writes for paths with the awkward characters launch
// that very file through GLib ("%" is a known GLib limit).
TEST(DefaultsMakeDefault, BundleEntryLaunches) {
  if (!test::have_program("gio")) GTEST_SKIP() << "no gio";
  for (const std::string name :
       {"with space", "dollar$x", "back`tick`", "quote\"d", "back\\slash"}) {
    XdgHome home;
    const std::string program = home / (name + ".AppImage");
    // The script writes its own $0 into "launched", which shows the file GLib ran.
    put(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"" + (home / "launched") + "\"\n");
    chmod(program.c_str(), 0755);
    const std::string entry = home / "k.desktop";
    // No base text and no types: only the Exec line matters here.
    put(entry, defaults::bundle_entry_text("", *defaults::desktop_exec_path(program), {}));
    test::run_with(home.vars, {"gio", "launch", entry});
    // Waits up to 50 × 100 ms = 5 s for the launched script to write.
    for (int i = 0; i < 50 && !std::filesystem::exists(home / "launched"); ++i) usleep(100000);
    EXPECT_EQ(file_bytes(home / "launched"), program) << name;
  }
}

}  // namespace
}  // namespace kelvara
