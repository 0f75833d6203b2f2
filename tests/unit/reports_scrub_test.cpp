#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "reports/scrub.h"
#include "docs_test_support.h"

namespace kelvara::reports {
namespace {

// paths are the known paths handed to scrub, whose folders, file names and stems are replaced
// wherever they appear as words.
struct Row {
  const char* text;
  std::vector<std::string> paths;
  const char* home;  // nullptr: unset
  const char* profile;
  const char* expected;
};

TEST(Scrub, Table) {
  const Row rows[] = {
      // Documented examples.
      {"Could not open /home/ann/docs/report.pdf: not found",
       {"/home/ann/docs/report.pdf"},
       "/home/ann",
       nullptr,
       "Could not open <path>: not found"},
      // Without a path, a path runs to the end of the text unless the disk says where it ends.
      {"Could not open /home/ann/docs/report.pdf: not found",
       {},
       "/home/ann",
       nullptr,
       "Could not open <path>"},
      {"missing /usr/lib/x.so", {}, nullptr, nullptr, "missing <path>"},
      {"a/b c", {}, nullptr, nullptr, "a/b c"},
      {"C:\\Users\\ann\\x.txt failed", {}, nullptr, nullptr, "<path>"},
      {"at C:\\Users\\ann\\My Docs\\x.txt", {}, nullptr, nullptr, "at <path>"},
      {"(\\\\server\\share\\My Docs\\x.txt)", {}, nullptr, nullptr, "(<path>)"},
      {"a\\b c:d", {}, nullptr, nullptr, "a\\b c:d"},
      {"see /nowhere/a/b. Then", {}, nullptr, nullptr, "see <path>"},
      {"(/usr/lib/x.so),", {}, nullptr, nullptr, "(<path>),"},
      {"see ./a/b. Then", {}, nullptr, nullptr, "see <path> Then"},
      {"x  /a/b/c", {}, nullptr, nullptr, "x  <path>"},
      {"tail /a/b \n", {}, nullptr, nullptr, "tail <path> \n"},
      {"", {}, "/home/ann", nullptr, ""},
      {"x\u00a0/a/b\u3000y", {}, nullptr, nullptr, "x\u00a0<path>"},
      {"x\u00a0a/b/c\u3000y", {}, nullptr, nullptr, "x\u00a0<path>\u3000y"},
      // Decomposition of the given path.
      {"/ and /report.pdf", {"/report.pdf"}, nullptr, nullptr, "/ and <path>"},
      {"report in report.pdf", {"report.pdf"}, nullptr, nullptr, "<name> in <path>"},
      {"docs a.txt a", {"docs/a.txt"}, nullptr, nullptr, "<folder> <file> a"},
      {"yes /x", {"/x/y/"}, nullptr, nullptr, "<file>es <folder>"},
      {"ab cd", {"ab//cd"}, nullptr, nullptr, "<folder> <file>"},
      {"up .. here", {".."}, nullptr, nullptr, "up <path> here"},
      {"a.b", {"."}, nullptr, nullptr, "a<path>b"},
      {"abc /a", {""}, nullptr, nullptr, "abc /a"},
      // Stems: more than three scalar values.
      {"abc", {"/d/abc.pdf"}, nullptr, nullptr, "abc"},
      {"data", {"/d/data.csv"}, nullptr, nullptr, "<name>"},
      {"bashrc .bashrc", {"/d/.bashrc"}, nullptr, nullptr, "bashrc <file>"},
      {"\u00e4\u00f6\u00fc", {"/d/\u00e4\u00f6\u00fc.txt"}, nullptr, nullptr, "\u00e4\u00f6\u00fc"},
      {"\u00e4\u00f6\u00fc\u00df", {"/d/\u00e4\u00f6\u00fc\u00df.txt"}, nullptr, nullptr, "<name>"},
      {"at /home/ann", {"/x/home.txt"}, "/home/ann", nullptr, "at <<name>>"},
      // Paths with spaces are replaced whole, given or not.
      {"Could not read /home/ann/My Docs/tax return.pdf",
       {"/home/ann/My Docs/tax return.pdf"},
       "/home/ann",
       nullptr,
       "Could not read <path>"},
      {"Could not read /home/ann/My Docs/tax return.pdf",
       {},
       "/home/ann",
       nullptr,
       "Could not read <path>"},
      {"/home/annabel/Secret Plans/tax return.pdf", {}, nullptr, nullptr, "<path>"},
      {"/home/annabel/Secret Plans/tax return.pdf", {""}, "/home/annabel", nullptr, "<path>"},
      {"open '/srv/My Docs/a b.pdf' failed", {}, nullptr, nullptr, "open '<path>' failed"},
      {"at f (/srv/My Docs/a.js:1:2)\n  at g", {}, nullptr, nullptr, "at f (<path>)\n  at g"},
      // Home folders, given with or without their trailing separator.
      {"~/taxes.pdf", {}, "/home/ann", nullptr, "<path>"},
      {"saved to ~/Secret Plans/taxes.pdf", {}, nullptr, nullptr, "saved to <path>"},
      {"/home/annabel/docs/a.pdf", {}, "/home/annabel/", nullptr, "<path>"},
      {"annabel at /home/annabel", {}, "/home/annabel//", nullptr, "<user> at <home>"},
      {"/ and ~ and ~/", {}, "/home/ann", nullptr, "/ and ~ and ~/"},
      // Percent-encoding.
      {"file:///home/ann/My%20Docs/a.pdf", {}, "/home/ann", nullptr, "<path>"},
      {"%2Fhome%2Fann%2Fa.pdf", {}, "/home/ann", nullptr, "<path>"},
      {"%2Fhome%2Fannabel%2FSecret%20Plans%2Ftax%20return.pdf",
       {},
       "/home/annabel",
       nullptr,
       "<path>"},
      {"%2fsrv%2fa.pdf failed", {}, nullptr, nullptr, "<path>"},
      {"GET asset://localhost/%2Fsrv%2FMy%20Docs%2Fa.pdf 404", {}, nullptr, nullptr, "GET <path>"},
      {"name=docs%2Fsecret%2Fa.pdf", {}, nullptr, nullptr, "<path>"},
      // Home folder and user name.
      {"[/home/ann/a.pdf]", {}, "/home/ann", nullptr, "[<path>]"},
      {"\"/home/ann/a.pdf\"", {}, "/home/ann", nullptr, "\"<path>\""},
      {"/home/ann/ x", {}, "/home/ann", nullptr, "<home>/ x"},
      {"annual ann", {}, "/home/ann", nullptr, "<user>ual <user>"},
      {"/srv/docs/sibling.txt", {"/srv/docs/a.pdf"}, nullptr, nullptr, "<path>"},
      {"bob at /home/bob", {}, nullptr, "/home/bob", "<user> at <home>"},
      {"bob here", {}, "", "/home/bob", "bob here"},
      {"al /home/al/x", {}, "/home/al", nullptr, "al <path>"},
      {"C:\\Users\\ann\\x.txt", {}, nullptr, "C:\\Users\\ann", "<path>"},
  };
  for (const Row& row : rows) {
    // ScopedEnv restores each variable when the row's iteration ends, so no row sees another row's
    // home.
    test::ScopedEnv home("HOME", row.home);
    test::ScopedEnv profile("USERPROFILE", row.profile);
    EXPECT_EQ(scrub(row.text, row.paths), row.expected) << row.text;
  }
}

// Where a path without quotes ends is told by the disk: at the longest name
// that exists and is followed by no more path, else at the end of the text.
TEST(Scrub, PathsEndWhereTheDiskSays) {
  // mkdtemp fills in the X characters in place, so the template must be a writable array.
  char made[] = "/tmp/kelvara-scrub-XXXXXX";
  ASSERT_TRUE(mkdtemp(made));
  const std::string d = made;
  std::filesystem::create_directories(d + "/Secret Plans");
  std::ofstream(d + "/Secret Plans/tax return.pdf") << "x";
  std::ofstream(d + "/Secret") << "x";  // a shorter name that must not end the path
  const std::string file = d + "/Secret Plans/tax return.pdf";
  std::string encoded;
  // Only "/" and " " are percent-encoded, which is enough to hide the path from plain matching.
  for (char c : file) encoded += c == '/' ? "%2F" : c == ' ' ? "%20" : std::string(1, c);
  // A home given with its trailing separator must still match the file path.
  const std::string slashed = d + "/";
  struct DiskRow {
    std::string text;
    const char* home;
    std::string expected;
  };
  // The existing file ends the first path, so ": bad header" and the final "." survive. A missing
  // file under an existing folder leaves more path after that folder, so the path runs to the end
  // of the text. An existing folder followed by plain words ends right there. With a "~" home, the
  // tilde path is resolved against the temporary folder.
  const DiskRow rows[] = {
      {"Could not read " + file + ": bad header", nullptr, "Could not read <path>: bad header"},
      {"see " + file + ".", nullptr, "see <path>."},
      {d + "/Secret Plans/gone file.pdf is missing", nullptr, "<path>"},
      {d + "/Secret Plans and more", nullptr, "<path> and more"},
      {"copy " + file + " to " + d + "/Secret Plans/new copy.pdf failed", nullptr,
       "copy <path> to <path>"},
      {encoded + ": bad", nullptr, "<path>: bad"},
      {"file://" + encoded + " x", nullptr, "<path> x"},
      {"~/Secret Plans/tax return.pdf was read", d.c_str(), "<path> was read"},
      {file + " was read", slashed.c_str(), "<path> was read"},
  };
  for (const DiskRow& row : rows) {
    test::ScopedEnv home("HOME", row.home);
    test::ScopedEnv profile("USERPROFILE", nullptr);
    EXPECT_EQ(scrub(row.text, {}), row.expected) << row.text;
  }
  std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace kelvara::reports
