#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "reports/scrub.h"
#include "docs_test_support.h"

namespace kelvara::reports {
namespace {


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
      {"Could not open /home/ann/docs/report.pdf: not found", {"/home/ann/docs/report.pdf"},
       "/home/ann", nullptr, "Could not open <path>: not found"},
      {"Could not open /home/ann/docs/report.pdf: not found", {}, "/home/ann", nullptr,
       "Could not open <path> not found"},
      {"missing /usr/lib/x.so", {}, nullptr, nullptr, "missing <path>"},
      {"a/b c", {}, nullptr, nullptr, "a/b c"},
      {"C:\\Users\\ann\\x.txt failed", {}, nullptr, nullptr, "<path> failed"},
      {"see /tmp/a/b. Then", {}, nullptr, nullptr, "see <path> Then"},
      {"(/usr/lib/x.so),", {}, nullptr, nullptr, "<path>"},
      {"x  /a/b/c", {}, nullptr, nullptr, "x  <path>"},
      {"tail /a/b \n", {}, nullptr, nullptr, "tail <path> \n"},
      {"", {}, "/home/ann", nullptr, ""},
      {"x\u00a0/a/b\u3000y", {}, nullptr, nullptr, "x\u00a0<path>\u3000y"},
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
      // Paths with spaces: whole when given, only their first word otherwise.
      {"Could not read /home/ann/My Docs/tax return.pdf", {"/home/ann/My Docs/tax return.pdf"},
       "/home/ann", nullptr, "Could not read <path>"},
      {"Could not read /home/ann/My Docs/tax return.pdf", {}, "/home/ann", nullptr,
       "Could not read <path> Docs/tax return.pdf"},
      // Percent-encoding.
      {"file:///home/ann/My%20Docs/a.pdf", {}, "/home/ann", nullptr, "<path>"},
      {"%2Fhome%2Fann%2Fa.pdf", {}, "/home/ann", nullptr, "%2Fhome%2F<user>%2Fa.pdf"},
      // Home folder and user name.
      {"[/home/ann/a.pdf]", {}, "/home/ann", nullptr, "<path>"},
      {"\"/home/ann/a.pdf\"", {}, "/home/ann", nullptr, "<path>"},
      {"/home/ann/ x", {}, "/home/ann", nullptr, "<home>/ x"},
      {"annual ann", {}, "/home/ann", nullptr, "<user>ual <user>"},
      {"/srv/docs/sibling.txt", {"/srv/docs/a.pdf"}, nullptr, nullptr, "<path>"},
      {"bob at /home/bob", {}, nullptr, "/home/bob", "<user> at <home>"},
      {"bob here", {}, "", "/home/bob", "bob here"},
      {"al /home/al/x", {}, "/home/al", nullptr, "al <path>"},
      {"C:\\Users\\ann\\x.txt", {}, nullptr, "C:\\Users\\ann", "<path>"},
  };
  for (const Row& row : rows) {
    test::ScopedEnv home("HOME", row.home);
    test::ScopedEnv profile("USERPROFILE", row.profile);
    EXPECT_EQ(scrub(row.text, row.paths), row.expected) << row.text;
  }
}

}  // namespace
}  // namespace kelvara::reports
