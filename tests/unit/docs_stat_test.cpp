/*
 * Checks docs::stat_document and docs::document_modified. A symlink keeps its own name and
 * extension but reports its target's size and time. is_text depends on the first 8192 bytes only,
 * and folders, missing or empty paths, and unreadable files are rejected with distinct wording.
 * Special files answer promptly, and modified is in milliseconds, with times before the epoch
 * reported as 0.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "docs/docs.h"
#include "tests/unit/docs_test_support.h"

namespace kelvara {
namespace {

const std::string kMissing = "Could not open the file. No such file or directory (os error 2)";

TEST(DocsStat, LinkAnswersItsOwnNameAndTheTargetsSizeAndTime) {
  test::TempDir dir;
  test::write_file(dir / "target.bin", std::string(10, 'x'));
  // 1600000000 s plus 5000000 ns is 5 ms, so modified is 1600000000005.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 5000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "target.bin").c_str(), times, 0), 0);
  ASSERT_EQ(symlink("target.bin", (dir / "Link.TXT").c_str()), 0);
  auto info = docs::stat_document(dir / "Link.TXT");
  ASSERT_TRUE(info.value) << info.error;
  EXPECT_EQ(info.value->name, "Link.TXT");
  // The extension comes from the link's name, so the ".bin" target still gives "txt".
  EXPECT_EQ(info.value->ext, "txt");
  EXPECT_EQ(info.value->size, 10u);
  EXPECT_EQ(info.value->modified, 1600000000005u);
  EXPECT_TRUE(info.value->is_text);
}

TEST(DocsStat, TextTestLooksAtTheFirst8192Bytes) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    bool is_text;
  };
  // Empty is text. A NUL at index 8191 lies inside the window and makes the file not text; at
  // index 8192 it lies outside, so the file is text.
  const Case cases[] = {
      {"", true},
      {std::string(8191, 'a') + '\0', false},
      {std::string(8192, 'a') + '\0', true},
      {std::string("a\0b\0", 4), false},  // UTF-16LE "ab"
  };
  for (const Case& c : cases) {
    test::write_file(dir / "f", c.bytes);
    auto info = docs::stat_document(dir / "f");
    ASSERT_TRUE(info.value) << info.error;
    EXPECT_EQ(info.value->is_text, c.is_text) << c.bytes.size();
    EXPECT_EQ(info.value->size, c.bytes.size());
  }
}

TEST(DocsStat, Rejections) {
  test::TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  test::write_file(dir / "file.txt", "x");
  // An empty path reports the missing-file wording, a folder gets its own message with or without
  // a trailing slash, and a trailing slash after a regular file gives error 20.
  const std::pair<std::string, std::string> cases[] = {
      {dir / "gone.txt", kMissing},
      {"", kMissing},
      {dir / "folder", "That is a folder, not a file."},
      {dir / "folder/", "That is a folder, not a file."},
      {dir / "file.txt/", "Could not open the file. Not a directory (os error 20)"},
  };
  for (const auto& [path, text] : cases) {
    auto info = docs::stat_document(path);
    EXPECT_FALSE(info.value) << path;
    EXPECT_EQ(info.error, text) << path;
  }
}

// The stat itself succeeds without read permission, so the failure comes from opening for the text
// check and uses the "Could not read" wording; root is skipped because it can read any file.
TEST(DocsStat, UnreadableFileIsAReadFailure) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test::TempDir dir;
  test::write_file(dir / "locked.txt", "x");
  ASSERT_EQ(chmod((dir / "locked.txt").c_str(), 0), 0);
  EXPECT_EQ(docs::stat_document(dir / "locked.txt").error,
            "Could not read the file. Permission denied (os error 13)");
}

TEST(DocsStat, SpecialFilesAnswerPromptly) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "lonely.fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "quiet.fifo").c_str(), 0600), 0);
  int writer = open((dir / "quiet.fifo").c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(writer, 0);
  // Empty FIFOs count as text, and /dev/zero's leading NULs make it not text.
  const std::pair<std::string, bool> cases[] = {
      {dir / "lonely.fifo", true},
      {dir / "quiet.fifo", true},
      {"/dev/zero", false},
  };
  for (const auto& [path, is_text] : cases) {
    auto info = test::within_a_second([p = path] { return docs::stat_document(p); });
    ASSERT_TRUE(info) << path << " did not come back";
    ASSERT_TRUE(info->value) << info->error;
    EXPECT_EQ(info->value->is_text, is_text) << path;
  }
  close(writer);
}

TEST(DocsStat, ModifiedTimeOrNull) {
  test::TempDir dir;
  test::write_file(dir / "old.txt", "x");
  // A modification time 5 s before the epoch is clamped to 0.
  struct timespec before_epoch[2] = {{0, UTIME_OMIT}, {-5, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "old.txt").c_str(), before_epoch, 0), 0);
  EXPECT_EQ(docs::document_modified(dir / "old.txt"), std::optional<std::uint64_t>(0));
  EXPECT_EQ(docs::document_modified(dir / "gone.txt"), std::nullopt);
  // 999999999 ns truncates to 999 ms, not rounding up to the next second.
  struct timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 999999999}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "old.txt").c_str(), later, 0), 0);
  EXPECT_EQ(docs::document_modified(dir / "old.txt"), std::optional<std::uint64_t>(1700000000999));
}

}  // namespace
}  // namespace kelvara
