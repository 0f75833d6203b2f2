/*
 * Tests paths_from_uri_list on uri-list texts. Only file URIs with an empty or localhost host are
 * kept, percent-decoded to paths. Lines split on CRLF or LF; comment lines, blank lines, other
 * schemes, other hosts and relative references are dropped.
 */
#include "core/uri_list.h"

#include <gtest/gtest.h>

using kelvara::paths_from_uri_list;
using Paths = std::vector<std::string>;

TEST(UriList, KeepsLocalFileUrisDecoded) {
  struct Case {
    const char* text;
    Paths paths;
  };
  // An undecodable escape is replaced by fixed bytes instead of dropping the line, and the lines
  // after it are still read.
  const Case cases[] = {
      {"file:///a%20b.txt", {"/a b.txt"}},
      {"file:///a.txt\r\nfile:///b/c.pdf\r\n", {"/a.txt", "/b/c.pdf"}},
      {"file:///a.txt\nfile:///b.txt", {"/a.txt", "/b.txt"}},
      {"file://localhost/srv/x", {"/srv/x"}},
      {"file:///%C3%A9t%C3%A9.md", {"/\xC3\xA9t\xC3\xA9.md"}},
      {"# from a file manager\r\nfile:///a.txt\r\n", {"/a.txt"}},
      {"https://x\r\nfile:///keep\r\nfile://host/x\r\n", {"/keep"}},
      {"file:///bad%FFname\r\nfile:///ok", {"/bad\xEF\xBF\xBDname", "/ok"}},
      {"\r\n\r\nfile:///ok\r\n\r\n", {"/ok"}},
      {"relative/path\r\nfile:relative\r\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths_from_uri_list(c.text), c.paths) << c.text;
  }
}
