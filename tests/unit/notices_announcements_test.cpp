/*
 * Tests announcements_from, which reads an announcements list from JSON text and keeps only valid
 * elements. It also tests announcements, which fetches offers.json from a site and logs why
 * nothing came back. Elements may be objects or positional arrays, and kept ones are filled with
 * defaults in a fixed key order. The helpers build elements around a minimal valid core and
 * collect the ids that survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notices/announcements.h"
#include "notices/notices.h"
#include "reports_loopback.h"

namespace kelvara::notices {
namespace {

const std::string kMinimal = R"("id":"a","title":"t","action":{"label":"Go","url":"https://x"})";

std::string element(const std::string& extra) {
  return "{" + kMinimal + (extra.empty() ? "" : "," + extra) + "}";
}

// The ids kept from a file holding these elements.
std::vector<std::string> kept(const std::vector<std::string>& elements) {
  std::string list;
  // Commas go only between elements, so an empty input gives an empty announcements array.
  for (const auto& e : elements) list += (list.empty() ? "" : ",") + e;
  std::vector<std::string> ids;
  for (const auto& a : announcements_from(R"({"announcements":[)" + list + "]}"))
    ids.push_back(a["id"]);
  return ids;
}

TEST(Announcements, MinimalGetsEveryDefaultInOrder) {
  const Json list = announcements_from(R"({"announcements":[)" + element("") + "]}");
  ASSERT_EQ(list.size(), 1u);
  // Missing keys are filled with defaults, and the output follows a fixed key order rather than
  // the input's. Style and kind are texts, optional texts and dates are null, plans is empty and
  // countdown is false.
  EXPECT_EQ(
      list[0].dump(),
      R"({"id":"a","style":"card","kind":"news","label":null,"title":"t","message":null,)"
      R"("action":{"label":"Go","url":"https://x"},"starts":null,"ends":null,"plans":[],"countdown":false})");
}

TEST(Announcements, ElementValidation) {
  struct Case {
    std::string text;
    bool keep;
  };
  const std::string action = R"("action":{"label":"Go","url":"https://x"})";
  // Unknown keys are ignored even when repeated. A repeated known key, a wrong type, null for
  // style, plans or countdown, or a missing action label rejects the element. Arrays are read by
  // position: they take seven to eleven items, and an array action needs both label and url.
  const std::vector<Case> cases = {
      {element(R"("label":null,"starts":null,"message":"m","plans":["free"],"countdown":true)"),
       true},
      {element(R"("extra":1,"extra":2)"), true},
      {R"({"id":"a","title":"t","action":{"label":"Go","url":"http://x"}})", false},
      {R"({"id":"a","title":"t","action":{"label":"Go","url":"HTTPS://x"}})", false},
      {R"({"id":"","title":"t",)" + action + "}", false},
      {R"({"id":"a","title":"",)" + action + "}", false},
      {element(R"("style":null)"), false},
      {element(R"("countdown":"yes")"), false},
      {element(R"("countdown":null)"), false},
      {element(R"("plans":["free",1])"), false},
      {element(R"("plans":null)"), false},
      {R"({"id":"a","title":5,)" + action + "}", false},
      {R"({"id":["a"],"title":"t",)" + action + "}", false},
      {R"({"id":"a","title":"t"})", false},
      {R"({"id":"a","title":"t","action":{"url":"https://x"}})", false},
      {R"({"id":"a","id":"b","title":"t",)" + action + "}", false},
      {R"({"id":"a","title":"t","action":{"label":"Go","url":"https://x","url":"https://y"}})",
       false},
      {R"(["a","bar","sale",null,"t",null,["Go","https://x"]])", true},
      {R"(["a","bar","sale",null,"t",null,{"label":"Go","url":"https://x"},null,null,[],true])",
       true},
      {R"(["a","bar","sale",null,"t",null])", false},
      {R"(["a","bar","sale",null,"t",null,["Go","https://x"],null,null,[],true,1])", false},
      {R"(["a","bar","sale",null,"t",null,["Go"]])", false},
      {"5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kept({c.text}).size(), c.keep ? 1u : 0u) << c.text;
  // A rejected element is dropped alone, and its neighbours are kept in order.
  EXPECT_EQ(kept({R"({"id":"1","title":"t",)" + action + "}", element(R"("style":null)"),
                  R"({"id":"3","title":"t",)" + action + "}"}),
            (std::vector<std::string>{"1", "3"}));
}

TEST(Announcements, TopLevel) {
  // Anything but an object with one announcements array gives an empty list; a repeated
  // announcements key counts as invalid too. Text that is not JSON throws instead.
  for (const char* text : {R"([1])", R"({"x":1})", R"({"announcements":{}})",
                           R"({"announcements":[],"announcements":[]})"})
    EXPECT_TRUE(announcements_from(text).empty()) << text;
  EXPECT_THROW(announcements_from("<html>"), Json::parse_error);
}

TEST(Announcements, FetchFailuresAreLogged) {
  struct Case {
    std::string head, body, line;
  };
  // Each failure gives an empty array and exactly one log line naming the cause: an error status,
  // an unparsable body, or a body over 1 MiB.
  const std::vector<Case> cases = {
      {"500 Internal Server Error", "{}",
       "No announcements: offers.json answered 500 Internal Server Error"},
      {"200 OK", "<html>", "No announcements: [json.exception.parse_error"},
      {"200 OK", std::string(1024 * 1024 + 1, ' '),
       "No announcements: offers.json is bigger than 1 MiB"},
  };
  for (const auto& c : cases) {
    test::LoopbackServer server(c.head, c.body);
    std::vector<std::string> lines;
    // The last field of the request receives each log line.
    const Json answer =
        announcements({server.base(), 1000, [&](const std::string& l) { lines.push_back(l); }});
    EXPECT_TRUE(answer.is_array() && answer.empty()) << c.head;
    ASSERT_EQ(lines.size(), 1u) << c.head;
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
  }
  test::LoopbackServer server("200 OK", R"({"announcements":[)" + element("") + "]}");
  std::vector<std::string> lines;
  EXPECT_EQ(announcements({server.base(), 1000, [&](const std::string& l) { lines.push_back(l); }})
                .size(),
            1u);
  // A good answer logs nothing, and the request path is /offers.json under the site base.
  EXPECT_EQ(server.requests().at(0).path, "/offers.json");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace kelvara::notices
