/*
 * Tests launch_paths, which turns command-line arguments into absolute paths of files to open. The
 * fixture builds a temporary folder holding regular files, links, a fifo and a name that is not
 * valid UTF-8. It enters that folder through a directory link and sets $PWD to the link, so
 * results show whether paths were joined to $PWD or to the real folder. Kept paths come back in
 * argument order, and a passed list gets one message per argument that cannot be opened.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/process_start.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Runs in a temporary folder reached through a symbolic link, with $PWD as
// a shell would set it.
class LaunchPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvara-launch-XXXXXX";
    // mkdtemp fills in the X's. canonical resolves any link in /tmp, so real_ holds no link and
    // differs from link_ only in its last name.
    base_ = fs::canonical(mkdtemp(tmpl)).string();
    real_ = base_ + "/real";
    link_ = base_ + "/link";
    fs::create_directory(real_);
    fs::create_directory_symlink(real_, link_);
    for (const char* name : {"a.txt", "b.pdf", "-x.txt", "folder/c.txt", "\xff.txt"}) {
      fs::create_directories(fs::path(real_ + "/" + name).parent_path());
      std::ofstream(real_ + "/" + name) << "x";
    }
    fs::create_symlink("a.txt", real_ + "/file-link");
    fs::create_symlink("nowhere", real_ + "/broken-link");
    fs::create_directory_symlink("folder", real_ + "/folder-link");
    // "sub" links to folder, so "sub/../a.txt" shows whether ".." segments survive; the expected
    // list keeps them.
    fs::create_directory_symlink("folder", real_ + "/sub");
    ASSERT_EQ(mkfifo((real_ + "/fifo").c_str(), 0600), 0);

    old_cwd_ = fs::current_path();
    const char* pwd = getenv("PWD");
    old_pwd_ = pwd ? pwd : "";
    // After this chdir the process sits in real_, while $PWD still names the link, as a shell
    // would leave it.
    ASSERT_EQ(chdir(link_.c_str()), 0);
    setenv("PWD", link_.c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    setenv("PWD", old_pwd_.c_str(), 1);
    fs::remove_all(base_);
  }
  std::string base_, real_, link_, old_pwd_;
  fs::path old_cwd_;
};

TEST_F(LaunchPaths, KeepsRegularFilesMadeAbsoluteInOrder) {
  std::vector<std::string> args = {"a.txt",
                                   "-v",
                                   "-x.txt",
                                   "",
                                   "folder/",
                                   "missing.md",
                                   "file:///abs/a.txt",
                                   "broken-link",
                                   "folder-link",
                                   "fifo",
                                   "b.pdf",
                                   "./-x.txt",
                                   "file-link",
                                   real_ + "/a.txt",
                                   "sub/../a.txt",
                                   "\xff.txt",
                                   "./a.txt",
                                   "folder//c.txt",
                                   "folder/./c.txt/"};
  // Relative arguments are joined to $PWD, not to the real folder. "." segments and doubled
  // slashes go, but ".." and a trailing slash stay, and links are not resolved. The file: URL
  // becomes a plain relative name, and a repeated file appears twice. Options (including
  // "-x.txt"), the empty argument, the fifo and the non-UTF-8 name are dropped; "./-x.txt" still
  // reaches that file.
  std::vector<std::string> expected = {
      link_ + "/a.txt",           link_ + "/folder/",      link_ + "/missing.md",
      link_ + "/file:/abs/a.txt", link_ + "/broken-link",  link_ + "/folder-link",
      link_ + "/b.pdf",           link_ + "/-x.txt",       link_ + "/file-link",
      real_ + "/a.txt",           link_ + "/sub/../a.txt", link_ + "/a.txt",
      link_ + "/folder/c.txt",    link_ + "/folder/c.txt/"};
  EXPECT_EQ(launch_paths(args), expected);

  std::vector<char*> argv = {const_cast<char*>("kelvara"), const_cast<char*>("a.txt"),
                             const_cast<char*>("-v"), const_cast<char*>("b.pdf")};
  // argv[0] is skipped, and the remaining arguments are filtered as above.
  EXPECT_EQ(launch_paths(static_cast<int>(argv.size()), argv.data()),
            (std::vector<std::string>{link_ + "/a.txt", link_ + "/b.pdf"}));
}

TEST_F(LaunchPaths, StalePwdFallsBackToTheRealFolder) {
  // None of these values names the current folder as an absolute path, so each one falls back to
  // real_.
  for (const char* pwd : {"/", "link", ""}) {
    setenv("PWD", pwd, 1);
    EXPECT_EQ(launch_paths(std::vector<std::string>{"a.txt"}),
              std::vector<std::string>{real_ + "/a.txt"})
        << pwd;
  }
  unsetenv("PWD");
  EXPECT_EQ(launch_paths(std::vector<std::string>{"a.txt"}),
            std::vector<std::string>{real_ + "/a.txt"});
}

TEST_F(LaunchPaths, EachDroppedArgumentGetsOneLine) {
  std::vector<std::string> dropped;
  std::vector<std::string> args = {"a.txt",       "-v",          "",     "folder/",  "missing.md",
                                   "broken-link", "folder-link", "fifo", "\xff.txt", "a.txt/x",
                                   "b.pdf"};
  // What cannot be opened goes on too, for the window to name with its reason.
  EXPECT_EQ(launch_paths(args, &dropped),
            (std::vector<std::string>{link_ + "/a.txt", link_ + "/folder/", link_ + "/missing.md",
                                      link_ + "/broken-link", link_ + "/folder-link",
                                      link_ + "/a.txt/x", link_ + "/b.pdf"}));
  // A line goes here for every argument that cannot be opened, whether kept or not, in argument
  // order and prefixed with the program name.
  EXPECT_EQ(dropped, (std::vector<std::string>{
                         "kelvara: -v: Unknown option (write ./-v to open a file of that name)",
                         "kelvara: : No such file or directory",
                         "kelvara: folder/: Is a directory",
                         "kelvara: missing.md: No such file or directory",
                         "kelvara: broken-link: No such file or directory",
                         "kelvara: folder-link: Is a directory",
                         "kelvara: fifo: Not a regular file",
                         "kelvara: \xff.txt: Name is not valid UTF-8",
                         "kelvara: a.txt/x: Not a directory",
                     }));
}

}  // namespace
}  // namespace kelvara
