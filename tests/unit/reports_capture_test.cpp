/*
 * Tests the path of analytics events against a local loopback HTTP server. After telemetry_start,
 * a capture is drained and posted as a JSON body with the stored id. capture_body merges the
 * common and the event's own properties, consent off posts nothing but still rewrites the record,
 * and post_capture neither follows redirects nor accepts oversized answers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reports/capture.h"
#include "reports/capture_task.h"
#include "reports/telemetry.h"
#include "reports/telemetry_record.h"
#include "reports_loopback.h"
#include "reports_test_support.h"

using kelvara::Json;
using kelvara::test::LoopbackServer;
using kelvara::test::ReportsEnv;
namespace r = kelvara::reports;

namespace {

// Lists keys in the order the Json type iterates them, which the expectations below show is
// sorted.
std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

// Posts through the real client to the stand-in.
struct NetworkEnv : ReportsEnv {
  LoopbackServer server;
  // Clearing the capture sink sends captures through the real client, and the analytics host is
  // pointed at the loopback server.
  NetworkEnv() {
    r::set_capture_sink(nullptr);
    t.context.settings.analytics_host = server.base();
  }
};

TEST(Capture, BodyOfOneEvent) {
  NetworkEnv env;
  std::string id_in_file_at_arrival;
  // Runs as each request arrives and records the id then stored in the file, which shows the id
  // was saved before it was sent.
  env.server.on_request = [&](const kelvara::test::HttpRequest&) {
    if (auto saved = r::parse_telemetry(env.read_file().value_or("")); saved && saved->id)
      id_in_file_at_arrival = *saved->id;
  };
  env.call("telemetry_start", {{"existing", false}});
  r::drain_captures();
  r::capture(env.t.app, "document_opened", {{"viewer", "pdf"}, {"ext", "pdf"}, {"size", "<1MB"}});
  r::drain_captures();

  auto requests = env.server.requests();
  // The first request is the app_opened sent by a new user's start, and the second is the captured
  // event.
  ASSERT_EQ(requests.size(), 2u);
  const auto& request = requests[1];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/capture/");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");
  Json body = Json::parse(request.body);
  EXPECT_EQ(keys(body),
            (std::vector<std::string>{"api_key", "distinct_id", "event", "properties"}));
  EXPECT_EQ(keys(body["properties"]),
            (std::vector<std::string>{"app_version", "arch", "ext", "os", "size", "viewer"}));
  EXPECT_EQ(body["api_key"], "kelvara-test-key");
  EXPECT_EQ(body["event"], "document_opened");
  EXPECT_EQ(body["properties"]["app_version"], "0.2.1");
  std::string id = body["distinct_id"].get<std::string>();
  // 36 characters, with '4' at index 14 and one of 8, 9, a or b at index 19, is the layout of a
  // random version 4 UUID.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  EXPECT_EQ(id, Json::parse(requests[0].body)["distinct_id"]);
  EXPECT_EQ(id_in_file_at_arrival, id);
}

TEST(Capture, OwnPropertiesReplaceCommonOnes) {
  Json body = r::capture_body("k", "e", "id", {{"os", "linux"}, {"arch", "x86_64"}},
                              {{"os", "mine"}, {"b", {{"z", 1}, {"a", 2}}}});
  EXPECT_EQ(
      body.dump(),
      R"({"api_key":"k","distinct_id":"id","event":"e","properties":{"arch":"x86_64","b":{"a":2,"z":1},"os":"mine"}})");
}

TEST(Capture, ConsentOffPostsNothingButRewritesTheFile) {
  NetworkEnv env;
  env.call("telemetry_start", {{"existing", true}});
  struct stat before {
  }, after{};
  ::stat(env.file().c_str(), &before);
  r::capture(env.t.app, "document_opened", Json::object());
  r::drain_captures();
  ::stat(env.file().c_str(), &after);
  EXPECT_TRUE(env.server.requests().empty());
  // A new inode shows the record was replaced rather than edited in place, even though nothing was
  // posted.
  EXPECT_NE(before.st_ino, after.st_ino);
}

TEST(Capture, NoRedirectAndACappedAnswer) {
  LoopbackServer target;
  LoopbackServer redirecting("302 Found\r\nLocation: " + target.base() + "/capture/", "");
  // post_capture returns the HTTP status. A 302 comes back as is, without following Location,
  // while an oversized answer body yields 0.
  EXPECT_EQ(r::post_capture(redirecting.base() + "/capture/", "{}", 5000), 302);
  EXPECT_TRUE(target.requests().empty());

  LoopbackServer huge("200 OK", std::string(100 * 1024, 'x'));
  EXPECT_EQ(r::post_capture(huge.base() + "/capture/", "{}", 5000), 0);
  LoopbackServer small;
  EXPECT_EQ(r::post_capture(small.base() + "/capture/", "{}", 5000), 200);
  EXPECT_EQ(small.requests().at(0).body, "{}");
}

}  // namespace
