/*
 * Checks how uploaded parts are named and stored. name_from_header percent-decodes the x-name
 * header, and clean_part_name strips separators, reserved and invisible characters and cuts the
 * name to 255 bytes. parts_root picks the base folder from the runtime and tmp variables.
 * PartsFolder::save makes a 0700 root and a 0700 folder named <pid>-<n> for each save, then writes
 * the file with mode 0600. A PartsFolder's first save also clears folders left by processes that
 * have exited.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "docs/part_name.h"
#include "docs/parts_folder.h"
#include "tests/unit/docs_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// lstat reports on a link itself rather than its target; a failure returns 07777, which matches no
// expected mode, so a missing path fails the check.
unsigned mode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Name of the n-th per-save folder this process makes, with the counter starting at 0 for each
// PartsFolder.
std::string own(unsigned n) {
  return std::to_string(getpid()) + "-" + std::to_string(n);
}

Bytes bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Either kind of separator keeps only the last part, and malformed escapes stay literal. Names
// that are only dots, empty, absent or end in a separator become "file", and a raw non-ASCII
// header counts as absent. Ill-formed decoded bytes become a replacement character, reserved
// characters are dropped, surrounding spaces of any kind are trimmed, and control and
// direction-format characters are removed.
TEST(DocsParts, NameFromHeaderIsDecodedAndCleaned) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"my%20notes.txt", "my notes.txt"},
      {"a%2Fb.txt", "b.txt"},
      {"a%5cb.txt", "b.txt"},
      {"%zz.txt", "%zz.txt"},
      {"100%", "100%"},
      {"a%4", "a%4"},
      {"%41%4a", "AJ"},
      {"..", "file"},
      {"%2E%2E", "file"},
      {"....", "file"},
      {"", "file"},
      {std::nullopt, "file"},
      {"caf\xC3\xA9.txt", "file"},  // raw non-ASCII counts as absent
      {"%C3%A9t%C3%A9.txt", "\xC3\xA9t\xC3\xA9.txt"},
      {"%E9.txt", "\xEF\xBF\xBD.txt"},
      {"a\"b*c:d.txt", "abcd.txt"},
      {"<x>?|.txt", "x.txt"},
      {"  spaced.txt\t", "spaced.txt"},
      {"%C2%A0nbsp.txt%E3%80%80", "nbsp.txt"},
      {"a%0Ab%7F%C2%85.txt", "ab.txt"},
      {"C:\\x\\y.txt", "y.txt"},
      {"dir/", "file"},
      {"invoice%E2%80%AEfdp.exe", "invoicefdp.exe"},
      {"%E2%81%A6a%E2%80%8Fb%D8%9C%E2%80%AAc%E2%81%A9.txt", "abc.txt"},
      {"%E2%80%AE", "file"},
  };
  for (const auto& [header, name] : cases) {
    // An absent header is passed as nullptr, which is distinct from an empty string, though both
    // end up as "file".
    std::string decoded = docs::name_from_header(header ? &*header : nullptr);
    EXPECT_EQ(docs::clean_part_name(decoded), name) << header.value_or("(absent)");
  }
}

// The extension is kept when it fits. For example, 251 'a' + ".txt" is exactly 255 and stays as it
// is, while 254 'a' + ".txt" has its stem cut to 251. In the accented case 300 two-byte characters
// leave 251 bytes of stem room, and an odd cut would split a character, so 250 are kept and the
// result is 254 bytes.
TEST(DocsParts, LongNamesAreCutTo255BytesKeepingTheExtension) {
  const std::string e_acute = "\xC3\xA9";
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += e_acute;
  struct Case {
    std::string name;
    std::size_t bytes;
    std::string ends;
  };
  const Case cases[] = {
      {std::string(300, 'a') + ".pdf", 255, "a.pdf"},
      {std::string(255, 'a'), 255, "a"},
      {std::string(254, 'a') + ".txt", 255, "a.txt"},
      {std::string(251, 'a') + ".txt", 255, "a.txt"},
      {accented + ".txt", 254, e_acute + ".txt"},  // never half a character
      {std::string(300, 'b'), 255, "b"},
      {"x." + std::string(300, 'c'), 255, "c"},  // an "extension" too long to keep is cut too
  };
  for (const Case& c : cases) {
    std::string cleaned = docs::clean_part_name(c.name);
    EXPECT_EQ(cleaned.size(), c.bytes) << c.name;
    EXPECT_TRUE(cleaned.ends_with(c.ends)) << cleaned;
  }
  // A cut name can be saved.
  test::TempDir dir;
  docs::PartsFolder parts;
  // A 304-byte name saves without error once it has been cut.
  auto saved = parts.save(dir / "kelvara-parts", std::string(300, 'n') + ".pdf", bytes("x"));
  ASSERT_TRUE(saved.value) << saved.error;
  EXPECT_TRUE(saved.value->ends_with("n.pdf"));
}

// An absolute runtime folder gives <runtime>/kelvara-parts, with a trailing slash folded. A
// relative or empty one falls back to tmp with a "-<uid>" suffix, and a relative or absent tmp
// falls back to /tmp.
TEST(DocsParts, RootFollowsTheEnvironment) {
  struct Case {
    const char* runtime;
    const char* tmp;
    const char* root;
  };
  const Case cases[] = {
      {"/run/user/1000", "/var/tmp", "/run/user/1000/kelvara-parts"},
      {"/run/user/1000/", nullptr, "/run/user/1000/kelvara-parts"},
      {"run/user", "/var/tmp", "/var/tmp/kelvara-parts-1000"},
      {"", "/var/tmp/", "/var/tmp/kelvara-parts-1000"},
      {nullptr, "tmp", "/tmp/kelvara-parts-1000"},
      {nullptr, nullptr, "/tmp/kelvara-parts-1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(docs::parts_root(c.runtime, c.tmp, 1000), c.root);
  // Two users sharing /tmp get folders of their own.
  EXPECT_NE(docs::parts_root(nullptr, nullptr, 1000), docs::parts_root(nullptr, nullptr, 1001));
}

// Two saves with the same name land in separate folders, <pid>-0 and <pid>-1, and an empty body
// still creates an empty file.
TEST(DocsParts, EachSaveGetsAPrivateFolder) {
  test::TempDir dir;
  docs::PartsFolder parts;
  const std::string root = dir / "kelvara-parts";
  auto first = parts.save(root, "a.txt", bytes("one"));
  auto second = parts.save(root, "a.txt", bytes(""));
  ASSERT_TRUE(first.value) << first.error;
  ASSERT_TRUE(second.value) << second.error;
  EXPECT_EQ(*first.value, root + "/" + own(0) + "/a.txt");
  EXPECT_EQ(*second.value, root + "/" + own(1) + "/a.txt");
  EXPECT_EQ(test::file_bytes(*first.value), "one");
  EXPECT_EQ(fs::file_size(*second.value), 0u);
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_EQ(mode_of(root + "/" + own(0)), 0700u);
  EXPECT_EQ(mode_of(*first.value), 0600u);
}

// Missing folders above the root are created; only their owner bits are checked, since the process
// umask may narrow the others.
TEST(DocsParts, MissingFoldersAboveTheRootAreCreated) {
  test::TempDir dir;
  const std::string root = dir / "no/such/tmp/kelvara-parts";
  docs::PartsFolder parts;
  auto saved = parts.save(root, "a.txt", bytes("x"));
  ASSERT_TRUE(saved.value) << saved.error;
  EXPECT_EQ(*saved.value, root + "/" + own(0) + "/a.txt");
  EXPECT_TRUE(fs::is_directory(dir / "no/such/tmp"));
  EXPECT_EQ(mode_of(dir / "no/such/tmp") & 0700, 0700u);
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_EQ(mode_of(*saved.value), 0600u);
  // A file where a folder above the root should be.
  test::write_file(dir / "file", "");
  // A regular file on the way to the root gives the error 20 wording.
  EXPECT_EQ(parts.save(dir / "file/tmp/kelvara-parts", "a", bytes("x")).error,
            "Could not make a folder for the file. Not a directory (os error 20)");
}

// An existing root with wider mode 0755 is chmodded back to 0700 before use.
TEST(DocsParts, AWiderRootIsNarrowedTo0700) {
  test::TempDir dir;
  const std::string root = dir / "kelvara-parts";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  docs::PartsFolder parts;
  ASSERT_TRUE(parts.save(root, "a", bytes("x")).value);
  EXPECT_EQ(mode_of(root), 0700u);
}

// A symlink at the root is refused rather than followed, so its target folder stays empty.
TEST(DocsParts, ALinkInPlaceOfTheRootIsRefused) {
  test::TempDir dir;
  ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "kelvara-parts").c_str()), 0);
  docs::PartsFolder parts;
  auto saved = parts.save(dir / "kelvara-parts", "a.txt", bytes("x"));
  EXPECT_FALSE(saved.value);
  EXPECT_EQ(saved.error, "Could not make a folder for the file. Not a directory (os error 20)");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// The first save uses <pid>-0, so the next save uses <pid>-1; the folder already made at
// <pid>-1/a.txt makes that save's file creation fail with error 21.
TEST(DocsParts, SaveFailureUsesTheSystemsWording) {
  test::TempDir dir;
  docs::PartsFolder parts;
  // A folder where the file is to go (a name too long cannot fail: names are cut).
  const std::string root = dir / "kelvara-parts";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_TRUE(parts.save(root, "first.txt", bytes("x")).value);
  fs::create_directories(root + "/" + own(1) + "/a.txt");
  auto saved = parts.save(root, "a.txt", bytes("x"));
  EXPECT_EQ(saved.error, "Could not save the file. Is a directory (os error 21)");
  // A file in place of the root.
  test::write_file(dir / "plain", "");
  EXPECT_EQ(parts.save(dir / "plain", "a", bytes("x")).error,
            "Could not make a folder for the file. Not a directory (os error 20)");
}

// Forks a child that exits at once and reaps it, so the returned pid belongs to a process that has
// exited.
pid_t dead_pid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Folders named <pid>-<n> are deleted when that pid has no process, and also when the pid is this
// process's own, because earlier runs leave those. The parent's folder and names of other shapes
// stay. The deletion does not follow links, so outside.txt and the test folder survive.
TEST(DocsParts, FirstSaveClearsOnlyPartsOfProcessesThatAreGone) {
  test::TempDir dir;
  const std::string root = dir / "kelvara-parts";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  test::write_file(dir / "outside.txt", "keep");
  const std::string dead = std::to_string(dead_pid()) + "-4";
  const std::string live = std::to_string(getppid()) + "-2";
  const std::string leftover = own(7);
  for (const std::string& name : {dead, live, leftover, std::string("notes")}) {
    ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0700), 0);
    test::write_file(root + "/" + name + "/part.bin", "p");
  }
  ASSERT_EQ(symlink((dir / "outside.txt").c_str(), (root + "/" + dead + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((root + "/" + dead + "/inner").c_str(), 0700), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), (root + "/" + dead + "/inner/up").c_str()), 0);

  docs::PartsFolder parts;
  ASSERT_TRUE(parts.save(root, "a", bytes("x")).value);
  EXPECT_FALSE(fs::exists(root + "/" + dead));
  EXPECT_FALSE(fs::exists(root + "/" + leftover));
  EXPECT_TRUE(fs::exists(root + "/" + live + "/part.bin"));
  EXPECT_TRUE(fs::exists(root + "/notes/part.bin"));
  EXPECT_EQ(test::file_bytes(dir / "outside.txt"), "keep");

  // Only the first save clears.
  const std::string later = std::to_string(dead_pid()) + "-0";
  ASSERT_EQ(mkdir((root + "/" + later).c_str(), 0700), 0);
  ASSERT_TRUE(parts.save(root, "b", bytes("y")).value);
  EXPECT_TRUE(fs::exists(root + "/" + later));
}

}  // namespace
}  // namespace kelvara
