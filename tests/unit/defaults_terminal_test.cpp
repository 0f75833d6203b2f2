/*
 * Tests how a terminal is found and started for a document. terminal_folder maps a document path
 * to the folder to open, or to a rejection. find_terminal looks through the PATH items of a given
 * environment for known terminal names and builds an argv that opens that folder. open_terminal_in
 * starts the terminal there, and a GLib watch reaps the child. child_environment removes the
 * bundle variables before the child gets its environment. The fake terminals are shell scripts
 * inside a throw-away XDG home, and each one logs its working folder, its argv and whether
 * APPIMAGE reached it.
 */
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "defaults/terminal.h"
#include "defaults_test_support.h"

namespace kelvara {
namespace {

using test::file_bytes;
using test::put;
using test::XdgHome;

// Logs its folder, its name and arguments, and whether APPIMAGE reached it.
void fake_terminal(const std::string& path, const std::string& log, mode_t mode = 0755) {
  // The script writes the log to a .part file and then renames it, so a poller never reads half a
  // log. grep -c prints 1 when APPIMAGE was passed on and 0 when it was not.
  put(path, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\" \"$@\"; env | grep -c '^APPIMAGE='; } > \"" +
                log + ".part\"\nmv \"" + log + ".part\" \"" + log + "\"\n");
  // The mode lets a row install a file that is not executable.
  chmod(path.c_str(), mode);
}

// Polls at most 100 times, 50 ms apart, so it waits about five seconds. It returns an empty string
// if the terminal never wrote its log.
std::string wait_for(const std::string& log) {
  for (int i = 0; i < 100 && file_bytes(log).empty(); ++i) usleep(50000);
  return file_bytes(log);
}

// Folder and rejection rules for the path given to the terminal.
TEST(DefaultsTerminal, Folder) {
  XdgHome home;
  std::filesystem::create_directories(home / "d/sub");
  // Making gone and then deleting it leaves a path whose parent folder no longer exists.
  put(home / "gone/x.txt", "");
  std::filesystem::remove_all(home / "gone");
  // A path ending in a slash is kept as it is. A file, or a missing entry, maps to its parent
  // folder, so '/x' gives '/'. A path with an embedded NUL is not a full path, and a path whose
  // parent is gone is rejected.
  const std::pair<std::string, std::string> cases[] = {
      {"", "REJECT: This is not a full path."},
      {"rel/a.txt", "REJECT: This is not a full path."},
      {std::string("/a\0b", 4), "REJECT: This is not a full path."},
      {home / "d/", home / "d/"},
      {home / "d/sub/", home / "d/sub/"},
      {"/etc/hostname", "/etc"},
      {home / "d/missing.txt", home / "d"},
      {home / "d/missing/", home / "d"},
      {"/x", "/"},
      {home / "gone/x.txt", "REJECT: This folder is gone."},
  };
  for (const auto& [path, expected] : cases) {
    Result<std::string> r = defaults::terminal_folder(path);
    // Errors get a 'REJECT: ' prefix, so one string compares both outcomes.
    EXPECT_EQ(r ? *r : "REJECT: " + r.error, expected) << path;
  }
}

TEST(DefaultsTerminal, Candidates) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, mode_t>> installed;
    std::string expected;  // argv after the folder line, or the rejection
  };
  // F is the folder given to find_terminal. Known names pass the folder in their own ways: some
  // use a separate argument, some join it with '='. A matching name that is not executable ends
  // the search with its error instead of moving on to a later name.
  const Case cases[] = {
      {"only xterm", {{"xterm", 0755}}, "xterm\n"},
      {"not executable stops the search",
       {{"x-terminal-emulator", 0644}, {"xterm", 0755}},
       "REJECT: Could not open a terminal. Permission denied (os error 13)"},
      {"none", {}, "REJECT: No terminal app was found."},
      {"konsole", {{"konsole", 0755}}, "konsole\n--workdir\nF\n"},
      {"gnome-terminal", {{"gnome-terminal", 0755}}, "gnome-terminal\n--working-directory=F\n"},
      {"ptyxis",
       {{"ptyxis", 0755}, {"kgx", 0755}},
       "ptyxis\n--new-window\n--working-directory=F\n"},
  };
  for (const Case& c : cases) {
    XdgHome home;
    std::filesystem::create_directories(home / "bin");
    std::filesystem::create_directories(home / "F");
    for (const auto& [name, mode] : c.installed)
      fake_terminal(home / ("bin/" + name), home / "log", mode);
    defaults::MapEnv env = home.env();
    // PATH names only the fake bin folder, so no real terminal on the machine can be chosen.
    env.set("PATH", home / "bin");
    Result<defaults::TerminalStart> start = defaults::find_terminal(env, "F");
    std::string got;
    if (start) {
      // program must be the full path inside the fake bin, while argv[0] holds just the name.
      EXPECT_EQ(start->program, home / ("bin/" + start->argv[0])) << c.name;
      for (const std::string& a : start->argv) got += a + "\n";
    } else {
      got = "REJECT: " + start.error;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Relative PATH items are never searched: a program lying beside the
// document does not run.
TEST(DefaultsTerminal, StartsInTheFolderWithACleanEnvironment) {
  // Each form puts a relative item ahead of the absolute bin: an empty item, '.', and 'bin'. Run
  // from the docs folder, these would reach the planted scripts.
  for (const char* path_form : {":BIN", ".:BIN", "bin:BIN"}) {
    XdgHome home;
    std::filesystem::create_directories(home / "docs/bin");
    // The planted scripts log to a file of their own, so if that file exists at all, a relative
    // item was searched.
    fake_terminal(home / "docs/x-terminal-emulator", home / "planted");
    fake_terminal(home / "docs/bin/x-terminal-emulator", home / "planted");
    fake_terminal(home / "bin/x-terminal-emulator", home / "log");
    std::string path = path_form;
    // BIN is replaced by the absolute path of the fake bin.
    path.replace(path.find("BIN"), 3, home / "bin");
    // APPIMAGE is set for this process, so the 0 expected in the log shows it was not passed to
    // the terminal.
    test::ScopedEnv appimage("APPIMAGE", "/x.AppImage");
    test::ScopedEnv owd("OWD", "/");
    defaults::MapEnv env = home.env();
    env.set("PATH", path);
    // The process works from the document's folder, which is where the relative PATH items would
    // resolve.
    ASSERT_EQ(chdir((home / "docs").c_str()), 0);
    Result<pid_t> pid = defaults::open_terminal_in(env, "/usr/bin/kelvara", home / "docs/a.txt");
    ASSERT_TRUE(pid) << pid.error;
    // The expected log holds the working folder the terminal started in, then its own full path,
    // then the APPIMAGE count.
    EXPECT_EQ(wait_for(home / "log"),
              (home / "docs") + "\n" + (home / "bin/x-terminal-emulator") + "\n0\n")
        << path_form;
    EXPECT_FALSE(std::filesystem::exists(home / "planted")) << path_form;
    // The watch reaps the child once the main context runs.
    for (int i = 0; i < 100 && waitpid(*pid, nullptr, WNOHANG) == 0; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      usleep(20000);
    }
    // ECHILD shows that the watch has already reaped the child, so it no longer exists for this
    // waitpid.
    errno = 0;
    EXPECT_EQ(waitpid(*pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Going back to / keeps the next form from starting in this home's docs folder.
    ASSERT_EQ(chdir("/"), 0);
  }
}

TEST(DefaultsTerminal, ChildEnvironment) {
  std::vector<std::string> given{"APPIMAGE=/a",
                                 "APPDIR=/b",
                                 "ARGV0=k",
                                 "OWD=/",
                                 "HOME=/h",
                                 "PATH=/b/usr/bin:/usr/bin",
                                 "XDG_DATA_DIRS=/b/share:/usr/share"};
  // envp ends in a null pointer, in the same layout as environ.
  std::vector<char*> envp;
  for (auto& e : given) envp.push_back(e.data());
  envp.push_back(nullptr);
  // With no app folder given, only APPIMAGE, APPDIR, ARGV0 and OWD are dropped.
  EXPECT_EQ(defaults::child_environment(envp.data(), std::nullopt),
            (std::vector<std::string>{"HOME=/h", "PATH=/b/usr/bin:/usr/bin",
                                      "XDG_DATA_DIRS=/b/share:/usr/share"}));
  // With '/b' given, the '/b/usr/bin' item also leaves PATH, while XDG_DATA_DIRS keeps its
  // '/b/share' item.
  EXPECT_EQ(
      defaults::child_environment(envp.data(), "/b"),
      (std::vector<std::string>{"HOME=/h", "PATH=/usr/bin", "XDG_DATA_DIRS=/b/share:/usr/share"}));
}

}  // namespace
}  // namespace kelvara
