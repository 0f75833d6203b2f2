/*
 * Tests the command dispatcher through TestApp. A call names a command and carries a JSON or bytes
 * payload, headers and a label; its answer is an ok flag plus JSON text or a rejection message.
 * The rows pin the exact wording for unknown commands, missing or mistyped arguments and bytes
 * payloads. Other tests check that names are looked up only in the app's CommandTable, that a slow
 * pool command does not hold up the main thread, that quit answers before the loop ends, and that
 * plugin commands pass the permission table while the app's own commands skip it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>

#include "core/data_folder.h"
#include "tests/unit/test_support.h"

namespace kelvara {
namespace {

using test::Answer;
using test::TestApp;

Json j(const char* text) {
  return Json::parse(text);
}

// An Answer pairs the ok flag with its text: JSON on success, the message on rejection.
Answer rejected(std::string text) {
  return {false, std::move(text)};
}
Answer ok(std::string text) {
  return {true, std::move(text)};
}

// Table of calls and the exact answer each one must get.
TEST(Dispatch, RejectionForms) {
  TestApp t;
  struct Case {
    const char* name;
    Json args;
    Answer expected;
  };
  // The JSON library's type_error text is passed through after the argument name and the command
  // name.
  const std::string mismatch =
      "The argument path of command read_text is not valid: "
      "[json.exception.type_error.302] type must be string, but is number";
  // Command names are case-sensitive. A null argument object counts as missing arguments. A
  // missing argument is reported by name, and extra keys are ignored. An empty string still counts
  // as a given argument.
  const Case cases[] = {
      {"Read_text", j("{}"), rejected("Command Read_text not found")},
      {"read_text", j("{}"), rejected("Command read_text needs the argument path.")},
      {"read_text", j(R"({"path":5})"), rejected(mismatch)},
      {"read_text", j("null"), rejected("Command read_text needs the argument path.")},
      {"set_title_bar_split", j(R"({"split":null})"),
       rejected("The argument split of command set_title_bar_split is not valid: "
                "[json.exception.type_error.302] type must be boolean, but is null")},
      {"track", j(R"({"event":"open"})"),
       rejected("The argument event of command track is not valid: "
                "[json.exception.type_error.302] type must be object, but is string")},
      {"make_default", j(R"({"exts":["pdf",1]})"),
       rejected("The argument exts of command make_default is not valid: "
                "[json.exception.type_error.302] type must be string, but is number")},
      {"clean_error", j(R"({"text":"x"})"),
       rejected("Command clean_error needs the argument path.")},
      {"whats_new", j(R"({"version":"1.0.0"})"),
       rejected("Command whats_new needs the argument latest.")},
      {"report_blocked", j(R"({"text":""})"), ok("null")},
      {"report_blocked", j("{}"), rejected("Command report_blocked needs the argument text.")},
      {"support_details", j(R"({"x":1})"), ok(R"({"os":"linux","arch":"x86_64"})")},
      {"dev_start", j("{}"),
       ok(R"({"files":[],"look":null,"background":false,"crash":[],"review":null})")},
      {"open_default_settings", j("{}"), rejected("Only Windows sets default apps in Settings.")},
      {"support_config", j("{}"), ok("null")},
  };
  // The arguments are streamed as JSON, so a failure shows both the command and its input.
  for (const Case& c : cases)
    EXPECT_EQ(t.call(c.name, c.args), c.expected) << c.name << " " << c.args;
}

// A command no folder registered is as unknown as a misspelt one.
TEST(Dispatch, UnregisteredCommandIsNotFound) {
  // With an empty table even commands the app implements are not found, so lookup has no fallback
  // outside the table.
  TestApp t;
  t.app.commands = CommandTable{};
  EXPECT_EQ(t.call("read_text", j(R"({"path":"/x"})")), rejected("Command read_text not found"));
  EXPECT_EQ(t.call("take_opened_files"), rejected("Command take_opened_files not found"));
}

// A bytes payload sent to a command with named arguments is refused before the handler runs.
TEST(Dispatch, BytesPayloadWhereArgumentsAreNamed) {
  TestApp t;
  EXPECT_EQ(
      t.call(Call{"read_text", Bytes{1, 2}, {}, "main"}),
      rejected("Command read_text takes the argument path, but the call used a bytes payload."));
  // save_part wants a bytes payload, so a JSON payload is reported as missing bytes even with the
  // x-name header present.
  EXPECT_EQ(t.call(Call{"save_part", j("{}"), {{"x-name", "a.bin"}}, "main"}),
            rejected("The file's bytes are missing."));
}

// Every command that later work fills in is known, checks its arguments and
// then says so, on whichever thread it runs.
TEST(Dispatch, TitleBarSplitRoundTrip) {
  // A temporary XDG_DATA_HOME keeps the stored setting out of the real data folder. It is set
  // before TestApp is built and restored at the end.
  char dir[] = "/tmp/kelvara-data-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const char* old = getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir, 1);
  TestApp t;
  // Before any write, the split reads as false.
  EXPECT_EQ(t.call("title_bar_split", j("{}")), ok("false"));
  EXPECT_EQ(t.call("set_title_bar_split", j(R"({"split":true})")), ok("null"));
  EXPECT_EQ(t.call("title_bar_split", j("{}")), ok("true"));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(dir);
}

TEST(Dispatch, SetTitleBarSplitWithATextTouchesNothing) {
  char dir[] = "/tmp/kelvara-data-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const char* old = getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir, 1);
  TestApp t;
  // A string where a boolean is needed is rejected with the argument name and the type mismatch.
  Answer a = t.call("set_title_bar_split", j(R"({"split":"yes"})"));
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.text.find("split"), std::string::npos);
  EXPECT_NE(a.text.find("type must be boolean, but is string"), std::string::npos);
  // The data folder stays empty, which shows the check runs before anything is written.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(dir);
}

TEST(Dispatch, TakeOpenedFilesIgnoresArguments) {
  TestApp t;
  // append queues paths through the host.
  t.app.opened.append({"/d/a.txt", "/d/b.pdf"}, t.host);
  EXPECT_EQ(t.call("take_opened_files", j(R"({"junk":1})")), ok(R"(["/d/a.txt","/d/b.pdf"])"));
  // The first take returned the queued paths in order and emptied the queue, so a second take
  // gives an empty list whatever its arguments.
  EXPECT_EQ(t.call("take_opened_files", Json(nullptr)), ok("[]"));
}

TEST(Dispatch, QuitAnswersThenEndsTheLoop) {
  TestApp t;
  // The answer is sent at once, while the quit waits for pending host work.
  EXPECT_EQ(t.call("quit_app"), ok("null"));
  t.host.run_pending();
  // The log shows the reply before 'quit 0', so the caller gets its answer before the loop ends.
  EXPECT_EQ(t.host.log, (std::vector<std::string>{"answer null", "quit 0"}));
}

TEST(Dispatch, SupportConfigWithAnAnalyticsKey) {
  TestApp t;
  t.context.settings.analytics_key = "phc_key";
  t.context.settings.analytics_host = "http://127.0.0.1:9";
  EXPECT_EQ(t.call("support_config"), ok(R"({"key":"phc_key","host":"http://127.0.0.1:9"})"));
  t.context.settings.analytics_host.clear();  // a key alone offers no chat
  EXPECT_EQ(t.call("support_config"), ok("null"));
}

// Points at the test's promise while the slow-command test runs and is reset to null afterwards.
std::promise<void>* g_gate = nullptr;

// Blocks its thread until the test sets the gate, then answers with the path argument.
void gated_read_text(App&, const Call& call, const Reply& reply) {
  g_gate->get_future().wait();
  reply.resolve(std::get<Json>(call.payload)["path"]);
}

TEST(Dispatch, SlowPoolCommandDoesNotDelayMainThreadCommand) {
  TestApp t;
  const CommandDef* def = t.app.commands.find("read_text");
  ASSERT_NE(def, nullptr);
  // read_text must not run on the main thread, or the blocked handler would stall the call that
  // follows.
  ASSERT_NE(def->runs, Runs::Main);
  std::promise<void> gate;
  g_gate = &gate;
  // Registers the gated handler under the same name and with the same thread choice.
  t.app.commands.add("read_text", def->runs, gated_read_text);

  auto slow = t.send(Call{"read_text", j(R"({"path":"/fifo"})"), {}, "main"});
  // support_details answers while the slow call is still blocked on the gate.
  EXPECT_EQ(t.call("support_details"), ok(R"({"os":"linux","arch":"x86_64"})"));
  EXPECT_FALSE(slow->has_value());
  gate.set_value();
  // run_until drives the host until the reply from the pool call arrives.
  t.host.run_until([&] { return slow->has_value(); });
  EXPECT_EQ(**slow, ok(R"("/fifo")"));
  g_gate = nullptr;
}

TEST(Dispatch, PluginCommandsPassThePermissionCheckFirst) {
  TestApp t;
  Grant grant{{"main", "pop-*"}, true, {}};
  t.context.permissions.allowed = {{"plugin:app|version", {grant}},
                                   {"plugin:window|set_title", {grant}}};
  const Grant* seen = nullptr;
  t.plugins.add("plugin:app|version", [&](App&, const Call&, const Reply& reply, const Grant* g) {
    seen = g;
    reply.resolve("0.2.1");
  });
  t.plugins.add("plugin:window|minimize", [](App&, const Call&, const Reply& reply, const Grant*) {
    reply.resolve(nullptr);
  });

  EXPECT_EQ(t.call("plugin:app|version", j("{}"), "pop-1"), ok(R"("0.2.1")"));
  // The handler gets a pointer to the matching grant inside the permission table itself.
  EXPECT_EQ(seen, &t.context.permissions.allowed[0].grants[0]);
  // A label that the grant does not cover is refused by the permission check.
  EXPECT_EQ(t.call("plugin:app|version", j("{}"), "evil"),
            rejected("Command plugin:app|version not allowed by ACL"));
  // The call is refused when TestApp::call gets false, even with the label main, which the grant
  // names.
  EXPECT_EQ(t.call(Call{"plugin:app|version", j("{}"), {}, "main"}, false),
            rejected("Command plugin:app|version not allowed by ACL"));
  // A handler alone grants nothing; a grant without a handler is unknown.
  EXPECT_EQ(t.call("plugin:window|minimize"),
            rejected("Command plugin:window|minimize not allowed by ACL"));
  EXPECT_EQ(t.call("plugin:window|set_title", j(R"({"value":"x"})")),
            rejected("Command plugin:window|set_title not found"));
  // Own commands skip the table, whatever the label.
  EXPECT_EQ(t.call("stat_document", j(R"({"path":"/kelvara-missing/a"})"), "other"),
            rejected("Could not open the file. No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace kelvara
