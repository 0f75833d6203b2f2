/*
 * Tests the text rewriting of a mime-apps list. rewrite_list_text puts our desktop id first on the
 * line for each given type, both under Default Applications and under Added Associations, and adds
 * any lines or groups that are missing. rewrite_existing_lines only edits lines that are already
 * there and answers nullopt when it has nothing to change. Each row compares the whole output
 * text, so spacing, order and line endings are all pinned.
 */
#include <gtest/gtest.h>

#include "defaults/mimeapps.h"

namespace kelvara {
namespace {

using defaults::rewrite_list_text;
using Types = std::vector<std::string>;

// Each row holds the whole old text, the types and the whole expected text, and all rows use the
// same desktop id.
TEST(DefaultsMimeapps, Rewrites) {
  struct Case {
    const char* name;
    std::string old_text;
    Types types;
    std::string expected;
  };
  // The rows pin these rules. A value is split on semicolons and each piece trimmed; empty pieces
  // and copies of our id are dropped and our id goes first, so 'text/plain = ours ; other;; ours'
  // becomes 'text/plain=ours;other;'. A missing Added Associations group is appended after one
  // blank line. A new line goes before trailing blank lines. CRLF becomes LF, a leading byte-order
  // mark is dropped, and lines of other groups are kept.
  const Case cases[] = {
      {"no list",
       "",
       {"text/markdown"},
       "[Default Applications]\ntext/markdown=kelvara.desktop;\n\n"
       "[Added Associations]\ntext/markdown=kelvara.desktop;\n"},
      {"existing default",
       "[Default Applications]\ntext/plain=gedit.desktop;\n",
       {"text/plain"},
       "[Default Applications]\ntext/plain=kelvara.desktop;gedit.desktop;\n\n"
       "[Added Associations]\ntext/plain=kelvara.desktop;\n"},
      {"pieces trimmed, ours and empties dropped",
       "[Default Applications]\ntext/plain = kelvara.desktop ; gedit.desktop;; kelvara.desktop\n"
       "[Added Associations]\ntext/plain=kelvara.desktop;\n",
       {"text/plain"},
       "[Default Applications]\ntext/plain=kelvara.desktop;gedit.desktop;\n"
       "[Added Associations]\ntext/plain=kelvara.desktop;\n"},
      {"blank lines stay after the new entry",
       "[Default Applications]\na/y=o.desktop;\n\n\n[Added Associations]\n",
       {"text/plain"},
       "[Default Applications]\na/y=o.desktop;\ntext/plain=kelvara.desktop;\n\n\n"
       "[Added Associations]\ntext/plain=kelvara.desktop;\n"},
      {"indented header",
       "  [Default Applications]\n",
       {"a/x"},
       "  [Default Applications]\na/x=kelvara.desktop;\n\n[Added "
       "Associations]\na/x=kelvara.desktop;\n"},
      {"later group of the same name",
       "[Default Applications]\na/x=o.desktop;\n[Other]\nk=v\n[Default "
       "Applications]\na/x=p.desktop;\n"
       "[Added Associations]\na/x=o.desktop;\n",
       {"a/x"},
       "[Default Applications]\na/x=kelvara.desktop;o.desktop;\n[Other]\nk=v\n"
       "[Default Applications]\na/x=kelvara.desktop;p.desktop;\n"
       "[Added Associations]\na/x=kelvara.desktop;o.desktop;\n"},
      {"later group without the key gets nothing",
       "[Default Applications]\n[Default Applications]\nb/y=p.desktop;\n",
       {"a/x"},
       "[Default Applications]\na/x=kelvara.desktop;\n[Default Applications]\nb/y=p.desktop;\n\n"
       "[Added Associations]\na/x=kelvara.desktop;\n"},
      {"other lines kept, LF endings",
       "# mine\r\n[Removed Associations]\r\na/x=bad.desktop;\r\n[Default Applications]\r\n"
       "# note\r\nb/y=q.desktop;\r\n[Added Associations]\r\na/x=o.desktop;",
       {"a/x"},
       "# mine\n[Removed Associations]\na/x=bad.desktop;\n[Default Applications]\n"
       "# note\nb/y=q.desktop;\na/x=kelvara.desktop;\n[Added "
       "Associations]\na/x=kelvara.desktop;o.desktop;\n"},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF[Default Applications]\na/x=o.desktop;\n",
       {"a/x"},
       "[Default Applications]\na/x=kelvara.desktop;o.desktop;\n\n"
       "[Added Associations]\na/x=kelvara.desktop;\n"},
      {"two types",
       "",
       {"a/x", "a/y"},
       "[Default Applications]\na/x=kelvara.desktop;\na/y=kelvara.desktop;\n\n"
       "[Added Associations]\na/x=kelvara.desktop;\na/y=kelvara.desktop;\n"},
  };
  // The row name is streamed with the check, so a failure says which row broke.
  for (const Case& c : cases)
    EXPECT_EQ(rewrite_list_text(c.old_text, c.types, "kelvara.desktop"), c.expected) << c.name;
}

// rewrite_existing_lines edits matching lines only and never adds a line or a group.
TEST(DefaultsMimeapps, DesktopListsOnlyChangeExistingLines) {
  using defaults::rewrite_existing_lines;
  // The matching Default Applications line gets our id first, and the comment line is kept as it
  // was.
  EXPECT_EQ(
      rewrite_existing_lines("[Default Applications]\na/x=o.desktop;\n# c\n", {"a/x"}, "k.desktop"),
      "[Default Applications]\na/x=k.desktop;o.desktop;\n# c\n");
  // When no line exists for the type there is nothing to change, so the answer is nullopt rather
  // than text with an added line.
  EXPECT_EQ(
      rewrite_existing_lines("[Default Applications]\nb/y=o.desktop;\n", {"a/x"}, "k.desktop"),
      std::nullopt);
  // A matching line that sits only under Added Associations still gives nullopt.
  EXPECT_EQ(rewrite_existing_lines("[Added Associations]\na/x=o.desktop;\n", {"a/x"}, "k.desktop"),
            std::nullopt);
}

}  // namespace
}  // namespace kelvara
