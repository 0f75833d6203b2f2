/*
 * Checks how docs::document_name takes the name from a path and how docs::document_ext takes a
 * lowercased extension from that name. It also checks that stat_document and to_json give the keys
 * path, name, ext, size, modified and isText in that order for real files.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "docs/docs.h"
#include "docs/document_name.h"
#include "tests/unit/docs_test_support.h"

namespace kelvara {
namespace {

// The cases show that trailing slashes and "." components are dropped before the last component is
// taken, that "x/.." and "/" come back whole, and that the extension is empty when the only dot
// starts the name or a dot ends it.
TEST(DocsName, NameAndExtensionFollowPathRules) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/home/a/Photo.JPG", "Photo.JPG", "jpg"},
      {"archive.tar.gz", "archive.tar.gz", "gz"},
      {".bashrc", ".bashrc", ""},
      {"README", "README", ""},
      {"notes.", "notes.", ""},
      {"...", "...", ""},
      {".tar.gz", ".tar.gz", "gz"},
      {"/a/b/", "b", ""},
      {"/a/b/.", "b", ""},
      {"/a/b//./", "b", ""},
      {"/", "/", ""},
      {"x/..", "x/..", ""},
      {"/d.e/", "d.e", "e"},
      {"/d.e/f", "f", ""},
      {"\xC3\x84"
       "BC.TXT",
       "\xC3\x84"
       "BC.TXT",
       "txt"},
      {"a.\xCE\x91\xCE\xA3", "a.\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},  // final sigma
      {"a.\xCE\xA3\xCE\x91", "a.\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},  // not final
      {"a.\xC4\xB0", "a.\xC4\xB0", "i\xCC\x87"},                         // dotted I
      {"\xC4\xB0.X", "\xC4\xB0.X", "x"},
      {"GIF.GIF", "GIF.GIF", "gif"},
  };
  for (const Case& c : cases) {
    std::string name = docs::document_name(c.path);
    EXPECT_EQ(name, c.name) << c.path;
    // The extension comes from the name, not the path, so "/d.e/" gives "e" because its name is
    // "d.e".
    EXPECT_EQ(docs::document_ext(name), c.ext) << c.path;
  }
}

TEST(DocsName, DocumentInfoKeysInOrderForRealFiles) {
  test::TempDir dir;
  const std::pair<const char*, const char*> files[] = {
      {"Photo.JPG", "jpg"}, {"archive.tar.gz", "gz"}, {".bashrc", ""},
      {"notes.", ""},       {"\xC4\xB0.X", "x"},
  };
  for (const auto& [name, ext] : files) {
    std::string path = dir / name;
    // The NUL inside the first 8192 bytes makes isText false.
    test::write_file(path, std::string("abc\0", 4));
    // 987654321 ns truncates to 987 ms, giving modified 1700000000987.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto info = docs::stat_document(path);
    ASSERT_TRUE(info.value) << info.error;
    Json expected = Json::object();
    expected["path"] = path;
    expected["name"] = name;
    expected["ext"] = ext;
    expected["size"] = 4;
    expected["modified"] = 1700000000987;
    expected["isText"] = false;
    // Comparing dumped text instead of Json values makes the key order part of the check.
    EXPECT_EQ(docs::to_json(*info.value).dump(), expected.dump()) << name;
  }
}

}  // namespace
}  // namespace kelvara
