/*
 * Tests the release-notes feed reader and whats_new. parse_release_notes takes version, title,
 * date and HTML from each RSS item. normalize_version and pick_release choose the note for a given
 * version. whats_new fetches rss.xml and returns that note as JSON, or null with one log line. The
 * table shows a tolerant scanner: it stops at the first malformed item but keeps the items before
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notices/notices.h"
#include "notices/release_notes.h"
#include "reports_loopback.h"

namespace kelvara::notices {
namespace {

std::string item(const std::string& inner) {
  return "<item>" + inner + "</item>";
}

std::string feed(const std::string& items) {
  return "<?xml version=\"1.0\"?><rss><channel><title>Notes</title>" + items + "</channel></rss>";
}

// One table row holds a label for failure messages, the feed text, and the notes expected in feed
// order.
struct FeedCase {
  const char* name;
  std::string text;
  std::vector<ReleaseNotes> want;
};

TEST(ReleaseNotesParse, Table) {
  const std::string cdata = "<content:encoded><![CDATA[<p>x &amp; y</p>]]></content:encoded>";
  // The version comes from the link fragment after "#" with any number of lower-case v's stripped,
  // or else from the start of the title. An item with neither is dropped. A version is two or more
  // dot-separated digit groups, not followed by a letter or hyphen, and leading zeros are allowed.
  // Text is trimmed, references are expanded, and CDATA is kept verbatim. Names match exactly and
  // case-sensitively. An inner item starts over, and internal DOCTYPE entities are not expanded.
  // Comments and processing instructions are skipped. The first truncated item, bare "&",
  // mismatched end tag or stray "<" ends reading.
  const std::vector<FeedCase> cases = {
      {"link versions",
       feed(item("<link>https://s/#v0.2.1</link><title>New</title><pubDate> Thu </pubDate>") +
            item("<link>https://s/#v0.2.0</link><title>Old</title>")),
       {{"0.2.1", "New", "Thu", ""}, {"0.2.0", "Old", "", ""}}},
      {"title versions",
       feed(item("<title>v0.3.0: Faster PDFs</title>") + item("<title>0.3.0, the big one</title>") +
            item("<title>Release notes</title>")),
       {{"0.3.0", "v0.3.0: Faster PDFs", "", ""}, {"0.3.0", "0.3.0, the big one", "", ""}}},
      {"link candidate fails",
       feed(item("<link>x#notes</link><title>0.4.1 (beta)</title>")),
       {{"0.4.1", "0.4.1 (beta)", "", ""}}},
      {"upper-case V is kept",
       feed(item("<link>x#V0.5.0</link><title>0.5.1</title>")),
       {{"0.5.1", "0.5.1", "", ""}}},
      {"leading v's", feed(item("<title>vv1.2</title>")), {{"1.2", "vv1.2", "", ""}}},
      {"not versions",
       feed(item("<title>1</title>") + item("<title>1.</title>") + item("<title>1..2</title>") +
            item("<title>1.2-beta</title>") + item("<title>1.2b</title>") +
            item("<title>01.2</title>")),
       {{"01.2", "01.2", "", ""}}},
      {"references",
       feed(item("<title>1.0 Caf&#xE9; &amp; more&#33; "
                 "A&#X41;B&nbsp;C&#0;&#xD800;&#x110000;&#-1;</title>")),
       {{"1.0", "1.0 Café & more! ABC", "", ""}}},
      {"cdata kept as is",
       feed(item("<title>1.0</title>" + cdata)),
       {{"1.0", "1.0", "", "<p>x &amp; y</p>"}}},
      {"content:encoded only by full name",
       feed(item("<title>1.0</title><encoded>a</encoded><Title>2.0</Title>")),
       {{"1.0", "1.0", "", ""}}},
      {"end tag with spaces", feed(item("<title>1.0</title >")), {{"1.0", "1.0", "", ""}}},
      {"nested tag stores nothing",
       feed(item("<title>1.0</title><title>2.0<b>c</b></title>")),
       {{"1.0", "1.0", "", ""}}},
      {"empty-element title", feed(item("<link>#1.1</link><title/>")), {{"1.1", "", "", ""}}},
      {"item inside item starts over",
       "<rss><item><title>1.0</title><item><link>#2.0</link></item></item></rss>",
       {{"2.0", "", "", ""}}},
      {"attributes with >", feed(item("<title a=\"x>y\">1.0</title>")), {{"1.0", "1.0", "", ""}}},
      {"truncated",
       feed(item("<title>1.0</title>") + "<item><title>2.0</title>"),
       {{"1.0", "1.0", "", ""}}},
      {"bare ampersand",
       feed(item("<title>1.0</title>") + item("<title>2.0 & 3</title>")),
       {{"1.0", "1.0", "", ""}}},
      {"mismatched end tag",
       feed(item("<title>1.0</title>") + item("<link>2.0</title>")),
       {{"1.0", "1.0", "", ""}}},
      {"stray < ",
       feed(item("<title>1.0</title>") + item("<title>2.0 < 3</title>")),
       {{"1.0", "1.0", "", ""}}},
      {"internal subset not expanded",
       "<!DOCTYPE rss [<!ENTITY x \"bad>\">]><rss>" + item("<title>1.0&x;</title>") + "</rss>",
       {{"1.0", "1.0", "", ""}}},
      {"comments and instructions",
       feed("<!-- <item> -->" + item("<?pi x?><title>1.0<!--c--></title>")),
       {{"1.0", "1.0", "", ""}}},
      {"empty", "", {}},
  };
  // ReleaseNotes compares by value, so each case checks all four fields.
  for (const auto& c : cases) EXPECT_EQ(parse_release_notes(c.text), c.want) << c.name;
}

TEST(ReleaseNotesParse, NormalizeAndPick) {
  const std::vector<std::pair<std::string, std::string>> versions = {
      {"1.2.0", "1.2"}, {"1.2", "1.2"},     {"1.0.0", "1.0"},     {"1.2.0.0", "1.2"},
      {"0.0.0", "0.0"}, {"1.2.3", "1.2.3"}, {"1.2.00", "1.2.00"}, {"1", "1"},
  };
  for (const auto& [in, out] : versions) EXPECT_EQ(normalize_version(in), out) << in;

  const std::vector<ReleaseNotes> list = {{"0.2.1", "a", "", ""}, {"0.2.0", "b", "", ""}};
  // Versions are compared after normalizing, so "0.2" finds "0.2.0". With the last argument true,
  // a miss falls back to the first listed note. An empty list gives nothing either way.
  EXPECT_EQ(pick_release(list, "0.2.1", false)->title, "a");
  EXPECT_EQ(pick_release(list, "0.2", false)->title, "b");
  EXPECT_FALSE(pick_release(list, "0.9", false));
  EXPECT_EQ(pick_release(list, "0.9", true)->title, "a");
  EXPECT_FALSE(pick_release({}, "0.9", true));
}

// Collects log lines. site() builds a request whose sink captures this object, so a Logged must
// outlive every request made from it.
struct Logged {
  std::vector<std::string> lines;
  SiteRequest site(const std::string& base) {
    return {base, 1000, [this](const std::string& l) { lines.push_back(l); }};
  }
};

TEST(ReleaseNotesFetch, AnswersAndFailures) {
  const std::string body = feed(item("<link>#0.2.1</link><title>T</title><pubDate>D</pubDate>" +
                                     std::string("<content:encoded>H</content:encoded>")));
  {
    test::LoopbackServer server("200 OK", body);
    Logged log;
    // A match returns version, title, date and html in that key order, after one request to
    // /rss.xml and with nothing logged.
    const Json answer = whats_new(log.site(server.base()), "0.2.1", false);
    EXPECT_EQ(answer.dump(), R"({"version":"0.2.1","title":"T","date":"D","html":"H"})");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(server.requests().at(0).path, "/rss.xml");
  }
  // The logged status text is derived from the code, not the server's reason phrase: "404
  // Whatever" is logged as "Not Found". A redirect to plain http fails inside libcurl, and that
  // message is logged.
  const std::vector<std::pair<std::string, std::string>> statuses = {
      {"500 Internal Server Error", "No release notes: rss.xml answered 500 Internal Server Error"},
      {"404 Whatever", "No release notes: rss.xml answered 404 Not Found"},
      {"599 Odd", "No release notes: rss.xml answered 599 <unknown status code>"},
      {"302 Found\r\nLocation: http://127.0.0.1:1/x",
       "No release notes: Protocol \"http\" not supported or disabled in libcurl"},
  };
  for (const auto& [head, line] : statuses) {
    test::LoopbackServer server(head, body);
    Logged log;
    EXPECT_TRUE(whats_new(log.site(server.base()), "0.2.1", true).is_null()) << head;
    ASSERT_EQ(log.lines.size(), 1u) << head;
    EXPECT_EQ(log.lines[0], line);
  }
  {
    // The feed limit is 8 MiB, compared with 1 MiB for offers.json.
    test::LoopbackServer server("200 OK", std::string(9 * 1024 * 1024, ' '));
    Logged log;
    EXPECT_TRUE(whats_new(log.site(server.base()), "0.2.1", true).is_null());
    EXPECT_EQ(log.lines.at(0), "No release notes: rss.xml is bigger than 8 MiB");
  }
  {
    // A byte that is not valid UTF-8 in a title is replaced, and the note is still returned.
    test::LoopbackServer server("200 OK", feed(item("<title>0.2.1 a\xff</title>")));
    Logged log;
    EXPECT_EQ(whats_new(log.site(server.base()), "0.2.1", false)["title"], "0.2.1 a\xEF\xBF\xBD");
  }
}

TEST(ReleaseNotesFetch, NoSiteMakesNoRequest) {
  Logged log;
  // An empty base makes no request. Each fetcher logs one line saying the build has no site
  // address.
  EXPECT_TRUE(whats_new(log.site(""), "0.2.1", true).is_null());
  EXPECT_TRUE(announcements(log.site("")).empty());
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"No release notes: this build has no site address",
                                      "No announcements: this build has no site address"}));
}

}  // namespace
}  // namespace kelvara::notices
