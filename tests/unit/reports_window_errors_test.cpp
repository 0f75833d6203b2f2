/*
 * Tests how a window error record from the page is read, cleaned and turned into exception
 * properties, and how the report command handles it. read_window_error accepts an object or a
 * positional array and fills an error text when it rejects one. window_exception builds the
 * properties: paths become <path>, the level depends on the source, and the message, component
 * stack and frame list are capped. WindowErrorSeen admits each distinct error key once and at most
 * ten keys in all. The command tests run through TestApp, and the sending test runs through
 * ReportsEnv.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "reports/window_errors.h"
#include "tests/unit/docs_test_support.h"
#include "tests/unit/reports_test_support.h"
#include "tests/unit/test_support.h"

namespace kelvara::reports {
namespace {

// Every case is written as a JSON literal; a typo in one throws and fails the test.
Json j(const char* text) {
  return Json::parse(text);
}

// Reads a record that must be valid and reports the value with the reader's error text if it is
// not. An empty WindowError comes back then, so the test can still run its other checks.
WindowError read(const Json& value) {
  std::string error;
  std::optional<WindowError> record = read_window_error(value, &error);
  EXPECT_TRUE(record) << value << ": " << error;
  return record.value_or(WindowError{});
}

// Keeps HOME fixed while a test runs.
class WindowErrors : public ::testing::Test {
 protected:
  // Path cleaning depends on HOME, so each test sees the same fixed home, and TearDown puts the
  // earlier value back.
  void SetUp() override {
    if (const char* old = getenv("HOME")) old_home_ = old;
    setenv("HOME", "/home/ann", 1);
  }
  void TearDown() override {
    if (old_home_)
      setenv("HOME", old_home_->c_str(), 1);
    else
      unsetenv("HOME");
  }
  // Left empty when HOME was unset, so TearDown unsets it again rather than setting an empty
  // value.
  std::optional<std::string> old_home_;
};

TEST_F(WindowErrors, PropertiesOfARenderError) {
  // Non-object frames, such as 1 and "s", are dropped. Unknown keys such as extra and x are left
  // out. The name and the stack are trimmed, and paths anywhere in a frame become <path>, even one
  // nested inside chunk_id.
  const WindowError error = read(j(R"({
    "component_stack": "\n  at Pane\n  at /home/ann/src/App.tsx  ",
    "message": "boom at /opt/x/y.js",
    "name": " TypeError ",
    "source": "render",
    "extra": 1,
    "frames": [1, {"function": "f", "x": 2, "colno": 3, "in_app": true}, "s",
               {"filename": "kelvara://localhost/assets/index-1a2b.js", "lineno": 12},
               {"filename": "file:///home/ann/x.js", "function": "/home/ann/a/b",
                "chunk_id": {"deep": ["/usr/lib/x.so", 5]}}]
  })"));
  // Source render gives level fatal and source window_render. The app's own asset URL in a frame
  // is kept as it is. Paths outside HOME, such as the one in the message, are replaced as well.
  EXPECT_EQ(window_exception(error).dump(), j(R"({
    "$exception_level": "fatal",
    "$exception_list": [{
      "mechanism": {"handled": false, "synthetic": false},
      "stacktrace": {"frames": [
        {"colno": 3, "function": "f", "in_app": true},
        {"filename": "kelvara://localhost/assets/index-1a2b.js", "lineno": 12},
        {"chunk_id": {"deep": ["<path>", 5]}, "filename": "<path>", "function": "<path>"}],
        "type": "raw"},
      "type": "TypeError",
      "value": "boom at <path>"}],
    "component_stack": "at Pane\n  at <path>",
    "dev_build": false,
    "source": "window_render"
  })")
                                                .dump());
}

TEST_F(WindowErrors, FieldsTable) {
  struct Row {
    const char* record;
    const char* pointer;  // into the properties
    Json expected;
  };
  const std::string long_message(2000, 'm');
  // Positional records are source, name, message, then optional frames and component_stack. A
  // blank name falls back to Error, and only the exact source render is fatal. A missing stack
  // comes out as null. The spaces around a message are kept while a path inside it is replaced.
  const Row rows[] = {
      {R"(["error", "   ", "m"])", "/$exception_list/0/type", "Error"},
      {R"(["Render", "E", "m"])", "/$exception_level", "error"},
      {R"(["Render", "E", "m"])", "/source", "window_Render"},
      {R"(["unhandledrejection", "E", "m", [], null])", "/source", "window_unhandledrejection"},
      {R"(["error", "E", "m"])", "/component_stack", nullptr},
      {R"(["error", "E", "  a /home/ann/a/b.txt "])", "/$exception_list/0/value", "  a <path> "},
      {R"(["error", "E", "Could not open /home/ann/Secret/tax-return.pdf"])",
       "/$exception_list/0/value", "Could not open <path>"},
  };
  for (const Row& row : rows) {
    const Json properties = window_exception(read(j(row.record)));
    EXPECT_EQ(properties.at(Json::json_pointer(row.pointer)), row.expected) << row.record;
  }

  // Built directly to reach the caps. The message keeps its first 500 characters, so the tail is
  // cut off, and the 5000-character stack keeps 4000.
  WindowError big{"error", "E", long_message + " tail", Json::array(), std::string(5000, 'c'), {}};
  const Json properties = window_exception(big);
  EXPECT_EQ(properties["$exception_list"][0]["value"], long_message.substr(0, 500));
  EXPECT_EQ(properties["component_stack"].get<std::string>().size(), 4000u);
}

TEST_F(WindowErrors, KeepsTheLastSixtyObjectFrames) {
  Json frames = Json::array();
  // Frames 0 to 99, then a string. The string is dropped, and of the 100 object frames the last 60
  // stay in order, numbers 40 through 99.
  for (int i = 0; i < 100; ++i) frames.push_back(Json{{"lineno", i}});
  frames.push_back("not a frame");
  const Json kept = window_exception(
      WindowError{"error", "E", "m", frames, {}, {}})["$exception_list"][0]["stacktrace"]["frames"];
  ASSERT_EQ(kept.size(), 60u);
  EXPECT_EQ(kept.front()["lineno"], 40);
  EXPECT_EQ(kept.back()["lineno"], 99);
}

TEST(WindowErrorRecord, AcceptedAndRejected) {
  // Each pair holds a rejected record and a piece of text its error must contain. The cases are a
  // missing field, a wrong type for name, frames, path or component_stack, an array of fewer than
  // three or more than five items, and a value that is neither an object nor an array.
  const std::pair<const char*, const char*> rejected[] = {
      {R"({"source": "error", "name": "E"})", "missing field `message`"},
      {R"({"source": "error", "name": 5, "message": "m"})", "name"},
      {R"({"source": "error", "name": "E", "message": "m", "frames": {}})", "frames"},
      {R"({"source": "error", "name": "E", "message": "m", "path": 1})", "path"},
      {R"({"source": "error", "name": "E", "message": "m", "component_stack": 3})",
       "component_stack"},
      {R"(["error", "E"])", "length"},
      {R"(["error", "E", "m", [], null, 6])", "length"},
      {R"("error")", "expected"},
  };
  for (const auto& [text, reason] : rejected) {
    std::string error;
    EXPECT_FALSE(read_window_error(j(text), &error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
  }
  // The smallest record that is accepted: frames default to an empty array and component_stack to
  // empty.
  const WindowError record = read(j(R"({"message": "m", "name": "E", "source": "error"})"));
  EXPECT_EQ(record.frames, Json::array());
  EXPECT_FALSE(record.component_stack);
}

TEST(WindowErrorSeenSet, OncePerErrorAndTenPerRun) {
  WindowErrorSeen seen;
  // Keys differ only by message and frames. Frames are compared as JSON values, so the order of
  // keys inside an object does not change the key.
  const auto key = [](const char* message, const char* frames) {
    return window_error_key(WindowError{"error", "E", message, Json::parse(frames), {}, {}});
  };
  EXPECT_TRUE(seen.admit(key("m", R"([{"a":1,"b":2}])")));
  EXPECT_FALSE(seen.admit(key("m", R"([{"b":2,"a":1}])")));  // same frames, other key order
  EXPECT_TRUE(seen.admit(key("m", R"([{"a":1}])")));
  // Two keys admitted above plus eight here make ten distinct keys, so an eleventh distinct key is
  // refused even though it was never seen.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(seen.admit(key(std::to_string(i).c_str(), "[]")));
  EXPECT_FALSE(seen.admit(key("eleventh", "[]")));
}

TEST(WindowErrorCommand, AnswersNullOrRejectsTheArgument) {
  // Points XDG_DATA_HOME at a fresh folder for this test only and puts back the earlier value at
  // the end.
  char dir[] = "/tmp/kelvara-window-errors-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const char* old = getenv("XDG_DATA_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_DATA_HOME", dir, 1);
  test::TestApp t;
  // A valid record answers success with a JSON null. A record missing a field is refused with the
  // reader's error text after the argument name. A missing argument gets a message of its own.
  EXPECT_EQ(
      t.call("report_window_error", j(R"({"error":{"source":"error","name":"E","message":"m"}})")),
      (test::Answer{true, "null"}));
  const test::Answer missing =
      t.call("report_window_error", j(R"({"error":{"source":"error","name":"E"}})"));
  EXPECT_EQ(missing, (test::Answer{false,
                                   "The argument error of command report_window_error is not "
                                   "valid: missing field `message`"}));
  EXPECT_EQ(t.call("report_window_error", j("{}")),
            (test::Answer{false, "Command report_window_error needs the argument error."}));
  if (saved)
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(dir);
}

// What the command sends: the texts cleaned of whole paths, and of the
// pane's document when the page names it.
TEST(WindowErrorCommand, SendsOnlyCleanTexts) {
  test::ReportsEnv env;
  // Telemetry is started first so the command sends; each row then expects exactly one captured
  // body.
  env.call("telemetry_start", j(R"({"existing":false})"));
  struct Row {
    const char* home;
    const char* message;
    std::optional<std::string> path;
    const char* expected;
  };
  const Row rows[] = {
      {"/home/annabel",
       "Could not read /home/annabel/Secret Plans/tax return.pdf",
       {},
       "Could not read <path>"},
      {"/home/annabel",
       "GET %2Fhome%2Fannabel%2FSecret%20Plans%2Ftax%20return.pdf",
       {},
       "GET <path>"},
      {"/home/annabel/", "at /home/annabel/docs/a.pdf", {}, "at <path>"},
      {"/home/annabel", "no ~/taxes.pdf", {}, "no <path>"},
      {"/home/annabel", "bad byte in tax return.pdf", "/srv/Secret Plans/tax return.pdf",
       "bad byte in <file>"},
  };
  for (const Row& row : rows) {
    // Scoped to the row, so each message is cleaned against that row's HOME.
    test::ScopedEnv home("HOME", row.home);
    Json error = {{"source", "render"}, {"name", "Error"}, {"message", row.message}};
    if (row.path) error["path"] = *row.path;
    // Cleared on every row so that sent[0] is this row's body.
    env.sent.clear();
    EXPECT_EQ(env.call("report_window_error", Json{{"error", error}}),
              (test::Answer{true, "null"}));
    ASSERT_EQ(env.sent.size(), 1u) << row.message;
    EXPECT_EQ(env.sent[0]["properties"]["$exception_list"][0]["value"], row.expected)
        << row.message;
  }
}

}  // namespace
}  // namespace kelvara::reports
