/*
 * Checks lossy UTF-8 decoding and docs::read_text. Each ill-formed part of the input becomes one
 * replacement character, and a leading byte-order mark is dropped once. A NUL in the first 8192
 * bytes rejects a file as not text, and files over 52428800 bytes are refused. Paths through
 * hidden names or symlinks are denied, and FIFOs and /dev/zero come back within a second.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"
#include "docs/docs.h"
#include "tests/unit/docs_test_support.h"

namespace kelvara {
namespace {

const std::string kFFFD = "\xEF\xBF\xBD";
const std::string kTooBig = "This file is too big to show as text. The limit is 50 MB.";
const std::string kNotText = "This file does not look like text.";

// A truncated but valid prefix yields one replacement, so "\xE2\x82\x41" gives one replacement
// then "A". Bytes that cannot begin or continue a valid sequence yield one replacement each, so
// the three-byte and four-byte cases give three and four replacements.
TEST(DocsRead, LossyUtf8ByMaximalSubparts) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xE2\x82\x41", kFFFD + "A"},
      {"\xE2\x82", kFFFD},
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"\xC0\x80", kFFFD + kFFFD},
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"\xF0\x9F\x98", kFFFD},
      {"caf\xE9", "caf" + kFFFD},
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
      {"\xFF\xFE", kFFFD + kFFFD},
      {"eight ascii bytes first\xC3", "eight ascii bytes first" + kFFFD},
      {"plain", "plain"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(decode_lossy(bytes), text);
    // valid_utf8 is true exactly when lossy decoding leaves the bytes unchanged.
    EXPECT_EQ(valid_utf8(bytes), text == bytes) << bytes;  // the check agrees with the decoder
  }
}

TEST(DocsRead, BytesToText) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    std::optional<std::string> text;  // nullopt: rejected as not text
  };
  const std::string bom = "\xEF\xBB\xBF";
  // Only a single leading byte-order mark is stripped; one later in the text is kept. A NUL at
  // index 8191 is inside the 8192-byte window and rejects the file, while one at index 8192 is
  // outside it and is kept in the text.
  const Case cases[] = {
      {"", ""},
      {bom, ""},
      {bom + "hi", "hi"},
      {bom + bom, bom},
      {"a" + bom, "a" + bom},
      {"caf\xE9", "caf" + kFFFD},
      {"\xE2\x82\x41", kFFFD + "A"},
      {std::string("a\0b\0", 4), std::nullopt},
      {std::string(8191, 'a') + '\0', std::nullopt},
      {std::string(8192, 'a') + '\0', std::string(8192, 'a') + '\0'},
      {std::string(100, '\0') + std::string(200000, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    test::write_file(dir / "f.txt", c.bytes);
    auto text = docs::read_text(dir / "f.txt");
    if (c.text) {
      EXPECT_EQ(text.value, c.text) << text.error;
    } else {
      EXPECT_FALSE(text.value);
      EXPECT_EQ(text.error, kNotText);
    }
  }
}

// A folder gets past opening and fails at the read step with error 21, with or without a trailing
// slash.
TEST(DocsRead, Rejections) {
  test::TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir / "gone.txt", "Could not open the file. No such file or directory (os error 2)"},
      {dir / "folder", "Could not read the file. Is a directory (os error 21)"},
      {dir / "folder/", "Could not read the file. Is a directory (os error 21)"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(docs::read_text(path).error, text) << path;
}

// A path through a dot-named component or any symlink gets the error 13 wording even when the
// target is missing, so the check runs before opening; a "." component is allowed.
TEST(DocsRead, ScopeIsTheLocalFileSchemes) {
  test::TempDir dir;
  const std::string denied = "Could not open the file. Permission denied (os error 13)";
  ASSERT_EQ(mkdir((dir / ".hidden").c_str(), 0700), 0);
  test::write_file(dir / "plain.txt", "plain");
  test::write_file(dir / ".hidden/secret.txt", "secret");
  ASSERT_EQ(symlink("plain.txt", (dir / ".link.txt").c_str()), 0);
  ASSERT_EQ(symlink(".hidden/secret.txt", (dir / "to-secret.txt").c_str()), 0);
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {dir / "plain.txt", "plain"},
      {dir / "./plain.txt", "plain"},
      {dir / ".link.txt", std::nullopt},
      {dir / "to-secret.txt", std::nullopt},
      {dir / ".hidden/secret.txt", std::nullopt},
      {dir / ".hidden/missing.txt", std::nullopt},
  };
  for (const auto& [path, text] : cases) {
    auto read = docs::read_text(path);
    EXPECT_EQ(read.value, text) << path;
    if (!text) EXPECT_EQ(read.error, denied) << path;
  }
}

// truncate grows the file sparsely, so the size is cheap to set. 52428800 bytes (50*1024*1024) is
// read in full, and one byte more is refused; the zeros start at index 8192, past the text window.
TEST(DocsRead, FiftyMegabyteBoundaryWithSparseFiles) {
  test::TempDir dir;
  const std::pair<off_t, bool> sizes[] = {{52428800, true}, {52428801, false}};
  for (const auto& [size, read] : sizes) {
    std::string path = dir / "big.txt";
    test::write_file(path, std::string(8192, 'a'));
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    auto text = docs::read_text(path);
    if (read) {
      ASSERT_TRUE(text.value) << text.error;
      EXPECT_EQ(text.value->size(), static_cast<std::size_t>(size));
      EXPECT_EQ(text.value->substr(8190, 3), std::string("aa\0", 3));
    } else {
      EXPECT_EQ(text.error, kTooBig);
    }
  }
}

TEST(DocsRead, SpecialFilesNeitherHangNorGrowWithoutEnd) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "lonely.fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "quiet.fifo").c_str(), 0600), 0);
  int writer = open((dir / "quiet.fifo").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "hello", 5), 5);
  // A FIFO with no writer reads as empty, a FIFO with an idle writer returns what has already
  // arrived without waiting for end of file, and /dev/zero is stopped at the size limit instead of
  // being read forever.
  const std::pair<std::string, Result<std::string>> cases[] = {
      {dir / "lonely.fifo", {"", ""}},
      {dir / "quiet.fifo", {"hello", ""}},  // what arrived counts
      {"/dev/zero", {std::nullopt, kTooBig}},
  };
  for (const auto& [path, expected] : cases) {
    auto text = test::within_a_second([p = path] { return docs::read_text(p); });
    ASSERT_TRUE(text) << path << " did not come back";
    EXPECT_EQ(text->value, expected.value) << path;
    EXPECT_EQ(text->error, expected.error) << path;
  }
  close(writer);
}

}  // namespace
}  // namespace kelvara
