/*
 * Tests check_open_path, which decides whether an absolute path may be handed over to be opened.
 * The fixture writes files marked as runnable by permission, name or content, plus a hidden folder
 * and links into and out of it. Documents should pass with their resolved path. Every refused case
 * in the table fails with kMayRunProgram, while missing and relative paths get their own messages.
 */
#include "core/open_path_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kelvara::check_open_path;
using kelvara::kMayRunProgram;

namespace {

class OpenPathCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvara-open-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    write("a.txt", "plain words\n");
    write("b.pdf", "%PDF-1.4\n");
    write("run.sh", "#!/bin/sh\necho hi\n", 0755);
    write("script.sh", "#!/bin/sh\necho hi\n", 0644);
    write("tool", "data", 0744);
    write("x.desktop", "[Desktop Entry]\nExec=xterm\n");
    write("SHOUT.DESKTOP", "nothing\n");
    write("notes.txt", "[Desktop Entry]\nType=Application\nExec=xterm\n");
    write("a.jar", "PK\3\4");
    fs::create_directory(dir_ / "folder");
    fs::create_directory(dir_ / ".hidden");
    write(".hidden/a.txt", "secret\n");
    fs::create_symlink(dir_ / ".hidden/a.txt", dir_ / "into-hidden.txt");
    fs::create_symlink(dir_ / "a.txt", dir_ / ".hidden/out.txt");
    fs::create_symlink(dir_ / "run.sh", dir_ / "innocent.txt");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Permissions are set after writing, so each mode is exact whatever the umask.
  void write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    std::ofstream(dir_ / name) << text;
    fs::permissions(dir_ / name, static_cast<fs::perms>(mode));
  }

  fs::path dir_;
};

}  // namespace

TEST_F(OpenPathCheckTest, DocumentsPassAndRunnableFilesAreRefused) {
  struct Case {
    const char* name;
    bool allowed;
  };
  // An execute bit refuses "tool" even without a script header, while "script.sh" without the bit
  // passes. .desktop is refused in any case, and "notes.txt" is refused by content. Links are
  // judged by their target: into .hidden is refused, out of it passes. Folders and fifos are
  // refused.
  const Case cases[] = {
      {"a.txt", true},           {"b.pdf", true},          {"script.sh", true},
      {".hidden/out.txt", true}, {"run.sh", false},        {"tool", false},
      {"x.desktop", false},      {"SHOUT.DESKTOP", false}, {"notes.txt", false},
      {"a.jar", false},          {".hidden/a.txt", false}, {"into-hidden.txt", false},
      {"innocent.txt", false},   {"folder", false},        {"fifo", false},
  };
  for (const auto& c : cases) {
    const auto result = check_open_path((dir_ / c.name).string());
    EXPECT_EQ(result.allowed, c.allowed) << c.name;
    if (c.allowed) {
      EXPECT_EQ(result.error, "") << c.name;
    } else {
      EXPECT_EQ(result.error, kMayRunProgram) << c.name;
    }
  }
}

TEST_F(OpenPathCheckTest, AllowedPathAnswersTheRealFile) {
  // real_path is the fully resolved target, not the link that was passed in.
  const auto result = check_open_path((dir_ / ".hidden/out.txt").string());
  ASSERT_TRUE(result.allowed);
  EXPECT_EQ(result.real_path, fs::canonical(dir_ / "a.txt").string());
}

TEST_F(OpenPathCheckTest, MissingAndRelativePathsAreRefusedWithTheirReason) {
  const std::string missing = (dir_ / "missing.md").string();
  const auto gone = check_open_path(missing);
  EXPECT_FALSE(gone.allowed);
  // A missing file reports the system error text and number, and a relative path has its own
  // message.
  EXPECT_EQ(gone.error, "Could not open " + missing + ": No such file or directory (os error 2)");

  const auto relative = check_open_path("a.txt");
  EXPECT_FALSE(relative.allowed);
  EXPECT_EQ(relative.error, "The path a.txt is not absolute.");
}
