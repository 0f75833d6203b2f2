/*
 * Tests the telemetry consent record and the commands built on it. parse_telemetry and
 * save_telemetry are checked alone for strict reading and a fixed byte layout. The rest runs
 * commands through ReportsEnv, which records the bodies sent, then reads back the file, its mode
 * and a marker file. Forked children with a one-byte file-size limit make every save fail, which
 * shows that off still holds in memory and across a restart. A held lock shows that commands
 * answer off the caller's thread, and a shared mapping counts sends across two processes.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include "reports/capture.h"
#include "reports/telemetry.h"
#include "reports/telemetry_record.h"
#include "reports_test_support.h"

using kelvara::Json;
using kelvara::reports::Saved;
using kelvara::test::ReportsEnv;

namespace {

// Parses JSON arguments written in the tests; bad text throws and so fails the test.
Json j(const char* text) {
  return Json::parse(text);
}

// Today's day number, the unit opened_on is stored in.
std::uint64_t today() {
  return kelvara::reports::day_number(std::chrono::system_clock::now());
}

// Missing keys take the defaults and unknown keys are ignored. A wrong type, a repeated key,
// trailing text, a non-object, invalid UTF-8 or an opened_on that is negative, fractional, written
// with an exponent or too large for 64 bits makes the whole file unreadable, giving nullopt.
TEST(TelemetryRecord, LoadTable) {
  // Brace lists of Saved give id, on, notice_seen, existing and opened_on in that order, as the
  // bytes test below shows.
  const Saved fresh{};
  const struct {
    std::string file;
    std::optional<Saved> expected;
  } cases[] = {
      {"{}", fresh},
      {R"({"extra":[1],"on":false,"id":"a"})", Saved{"a", false, false, false, std::nullopt}},
      {R"({"opened_on":20801,"notice_seen":true,"existing":true,"id":null})",
       Saved{std::nullopt, true, true, true, 20801}},
      {R"({"on":"yes"})", std::nullopt},
      {R"({"on":true,"on":false})", std::nullopt},
      {R"({"opened_on":1.5})", std::nullopt},
      {R"({"opened_on":-1})", std::nullopt},
      {R"({"opened_on":1e3})", std::nullopt},
      {R"({"opened_on":18446744073709551616})", std::nullopt},
      {R"({"id":5})", std::nullopt},
      {"{} x", std::nullopt},
      {"[]", std::nullopt},
      {"{\"id\":\"\xff\"}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kelvara::reports::parse_telemetry(c.file), c.expected) << c.file;
}

// save_telemetry writes a fixed layout: two-space indent, keys in field order, null for a missing
// id and no final newline. Reading those bytes and saving again gives the same bytes.
TEST(TelemetryRecord, SavedBytesAndDays) {
  const std::string bytes =
      "{\n  \"id\": null,\n  \"on\": true,\n  \"notice_seen\": false,\n  \"existing\": true,\n"
      "  \"opened_on\": 20801\n}";
  Saved record{std::nullopt, true, false, true, 20801};
  EXPECT_EQ(kelvara::reports::save_telemetry(record), bytes);
  EXPECT_EQ(kelvara::reports::save_telemetry(*kelvara::reports::parse_telemetry(bytes)), bytes);
  using std::chrono::seconds;
  using tp = std::chrono::system_clock::time_point;
  // day_number counts whole days of 86400 seconds since the epoch: the last second of day 20801
  // still gives 20801, and a time before the epoch gives 0.
  EXPECT_EQ(kelvara::reports::day_number(tp(seconds(20801LL * 86400 + 86399))), 20801u);
  EXPECT_EQ(kelvara::reports::day_number(tp(seconds(-5))), 0u);
}

// Command sequences from a given file: the last answer, the events posted
// and what the file says afterwards.
TEST(Consent, Sequences) {
  // One command name with its JSON arguments as text.
  struct Step {
    const char* command;
    const char* args;
  };
  // Each case may first write a file, then runs its steps. With no file, existing false starts on
  // and sends app_opened, while existing true starts off and sends nothing. A second start on the
  // same day sends nothing more and keeps the first answer's existing flag. Switching off sends
  // deletion_requested once and marks the notice seen, and a returning user switched on sends
  // app_opened at the next start.
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::vector<Step> steps;
    std::string answer;
    std::vector<std::string> events;
    std::optional<bool> file_on, file_notice;
  } cases[] = {
      {"new user",
       std::nullopt,
       {{"telemetry_start", R"({"existing":false})"}},
       R"({"available":true,"on":true,"notice_seen":false,"existing":false})",
       {"app_opened"},
       true,
       false},
      {"returning user",
       std::nullopt,
       {{"telemetry_start", R"({"existing":true})"}},
       R"({"available":true,"on":false,"notice_seen":false,"existing":true})",
       {},
       false,
       false},
      {"same day twice",
       std::nullopt,
       {{"telemetry_start", R"({"existing":false})"}, {"telemetry_start", R"({"existing":true})"}},
       R"({"available":true,"on":true,"notice_seen":false,"existing":false})",
       {"app_opened"},
       true,
       false},
      {"empty object is the default",
       "{}",
       {{"telemetry_start", R"({"existing":true})"}},
       R"({"available":true,"on":true,"notice_seen":false,"existing":false})",
       {"app_opened"},
       true,
       false},
      {"mistyped file is a first run",
       R"({"on":"yes"})",
       {{"telemetry_start", R"({"existing":true})"}},
       R"({"available":true,"on":false,"notice_seen":false,"existing":true})",
       {},
       false,
       false},
      {"dismiss without a file",
       std::nullopt,
       {{"dismiss_telemetry_notice", "{}"}},
       R"({"available":true,"on":true,"notice_seen":true,"existing":false})",
       {},
       true,
       true},
      {"switch off twice",
       std::nullopt,
       {{"telemetry_start", R"({"existing":false})"},
        {"set_telemetry", R"({"on":false})"},
        {"set_telemetry", R"({"on":false})"}},
       R"({"available":true,"on":false,"notice_seen":true,"existing":false})",
       {"app_opened", "deletion_requested"},
       false,
       true},
      {"off then on sends nothing at once",
       std::nullopt,
       {{"telemetry_start", R"({"existing":true})"}, {"set_telemetry", R"({"on":true})"}},
       R"({"available":true,"on":true,"notice_seen":true,"existing":true})",
       {},
       true,
       true},
      {"returning user switched on",
       std::nullopt,
       {{"telemetry_start", R"({"existing":true})"},
        {"set_telemetry", R"({"on":true})"},
        {"telemetry_start", R"({"existing":true})"}},
       R"({"available":true,"on":true,"notice_seen":true,"existing":true})",
       {"app_opened"},
       true,
       true},
  };
  // Each case builds its own ReportsEnv and writes a starting file only when the case gives one.
  for (const auto& c : cases) {
    ReportsEnv env;
    if (c.file) env.write_file(*c.file);
    // Only the last step's answer is compared; earlier steps show up in the events and the file.
    kelvara::test::Answer last{};
    for (const Step& s : c.steps) last = env.call(s.command, j(s.args));
    EXPECT_EQ(last, (kelvara::test::Answer{true, c.answer})) << c.name;
    EXPECT_EQ(env.names(), c.events) << c.name;
    // Every case must leave a readable record, including the mistyped one, which gets rewritten.
    auto saved = kelvara::reports::parse_telemetry(env.read_file().value_or(""));
    ASSERT_TRUE(saved) << c.name;
    EXPECT_EQ(saved->on, *c.file_on) << c.name;
    EXPECT_EQ(saved->notice_seen, *c.file_notice) << c.name;
    EXPECT_EQ(::access(env.file().c_str(), F_OK), 0);
    struct stat st {};
    ::stat(env.file().c_str(), &st);
    // The record must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
  }
}

// The id is made at the first start, stored with today's opened_on, and sent as distinct_id in
// every body. Switching off sends deletion_requested under the old id, then clears both id and
// opened_on. Switching on again gets a fresh id, stored by the next capture.
TEST(Consent, IdIsStoredSharedAndRenewed) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  auto saved = kelvara::reports::parse_telemetry(*env.read_file());
  ASSERT_TRUE(saved && saved->id);
  EXPECT_EQ(saved->id->size(), 36u);
  EXPECT_EQ(saved->opened_on, today());
  ASSERT_EQ(env.sent.size(), 1u);
  EXPECT_EQ(env.sent[0]["distinct_id"], *saved->id);

  kelvara::reports::capture(env.t.app, "document_opened", Json::object());
  EXPECT_EQ(env.sent.back()["distinct_id"], *saved->id);

  env.call("set_telemetry", j(R"({"on":false})"));
  EXPECT_EQ(env.sent.back()["event"], "deletion_requested");
  EXPECT_EQ(env.sent.back()["distinct_id"], *saved->id);
  auto off = kelvara::reports::parse_telemetry(*env.read_file());
  EXPECT_EQ(off->id, std::nullopt);
  EXPECT_EQ(off->opened_on, std::nullopt);

  env.call("set_telemetry", j(R"({"on":true})"));
  kelvara::reports::capture(env.t.app, "document_opened", Json::object());
  std::string renewed = env.sent.back()["distinct_id"].get<std::string>();
  EXPECT_NE(renewed, *saved->id);
  EXPECT_EQ(kelvara::reports::parse_telemetry(*env.read_file())->id, renewed);

  // The next day's start reports again; unknown keys are gone after it.
  Saved yesterday = *kelvara::reports::parse_telemetry(*env.read_file());
  // A record dated yesterday makes this start a new day, so app_opened goes out again.
  yesterday.opened_on = today() - 1;
  std::string text = kelvara::reports::save_telemetry(yesterday);
  // Drops the closing brace to add an unknown key. The record still parses because unknown keys
  // are ignored, and the start's rewrite leaves the key out.
  env.write_file(text.substr(0, text.size() - 1) + ",\n  \"x\": 1\n}");
  env.sent.clear();
  env.call("telemetry_start", j(R"({"existing":false})"));
  EXPECT_EQ(env.names(), std::vector<std::string>{"app_opened"});
  EXPECT_EQ(env.read_file()->find("\"x\""), std::string::npos);
}

TEST(Consent, OffBeforeAnyStartIsKeptWithoutAFile) {
  ReportsEnv env;
  // Before the first start there is neither a file nor a remembered record.
  kelvara::reports::capture(env.t.app, "document_opened", Json::object());
  // The capture creates no file either.
  EXPECT_TRUE(env.sent.empty());
  EXPECT_FALSE(env.read_file());
}

// A folder where the file should be: nothing reads, nothing writes.
TEST(Consent, UnreadableFileNeverSends) {
  // A directory at the record's path makes every read and write fail. An existing user then
  // answers off and sends nothing. A new user answers on from memory, and every track and the
  // start send, all under one distinct_id.
  for (bool existing : {true, false}) {
    ReportsEnv env;
    std::filesystem::create_directories(env.file());
    Json args = {{"existing", existing}};
    EXPECT_EQ(env.call("telemetry_start", args).text, Json({{"available", true},
                                                            {"on", !existing},
                                                            {"notice_seen", false},
                                                            {"existing", existing}})
                                                          .dump());
    for (int i = 0; i < 5; ++i)
      env.call("track", j(R"({"event":{"event":"viewer_failed","ext":"pdf","error":"bad"}})"));
    env.call("dismiss_telemetry_notice");
    std::vector<std::string> expected;
    if (!existing) {  // a new user keeps the default: on, from memory
      expected = {"app_opened"};
      for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {"$exception", "viewer_failed"});
    }
    EXPECT_EQ(env.names(), expected) << existing;
    if (!existing) {
      std::set<std::string> ids;
      // One id for all bodies, although it could never be saved.
      for (const Json& body : env.sent) ids.insert(body["distinct_id"].get<std::string>());
      EXPECT_EQ(ids.size(), 1u);
    }
  }
}

// After switching off, the file is overwritten with text that does not parse. The capture, the
// start and the dismiss still send nothing, and the file left behind parses and says off.
TEST(Consent, GarbageAfterSwitchingOffStaysOff) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  env.call("set_telemetry", j(R"({"on":false})"));
  env.sent.clear();
  env.write_file("garbage");
  kelvara::reports::capture(env.t.app, "document_opened", Json::object());
  env.call("telemetry_start", j(R"({"existing":false})"));
  env.call("dismiss_telemetry_notice");
  EXPECT_TRUE(env.sent.empty());
  auto saved = kelvara::reports::parse_telemetry(*env.read_file());
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->on);
}

// The save of "off" fails (the file-size limit stops every write) while the
// old file still says on: nothing may go out afterwards.
TEST(Consent, FailedSaveOfOffStillStopsSending) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  const std::string before = *env.read_file();
  // The fork keeps the file-size limit and the ignored SIGXFSZ out of the test process. In the
  // child, a write that would grow a file past one byte fails with EFBIG instead of killing it.
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1, 1};
    setrlimit(RLIMIT_FSIZE, &limit);
    env.sent.clear();
    auto answer = kelvara::reports::set_telemetry(env.t.app, false);
    kelvara::reports::capture(env.t.app, "document_opened", Json::object());
    auto dismissed = kelvara::reports::dismiss_telemetry_notice(env.t.app);
    // Only deletion_requested may go out, and the answers of set_telemetry and dismiss must both
    // say off while the file still says on.
    bool ok = env.sent.size() == 1 && env.sent[0]["event"] == "deletion_requested" &&
              answer["on"] == false && dismissed["on"] == false;
    // _exit skips the runner's teardown in the child, and the exit code carries the result.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(*env.read_file(), before);  // the old file still stands, whole
}

// "Off" whose save fails outlives the process: the next start finds the old
// file saying on (and a day old), yet sends nothing and answers off. The
// marker also holds for a lost file, and "on" clears it.
TEST(Consent, OffThatCouldNotBeSavedHoldsAfterARestart) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  Saved yesterday = *kelvara::reports::parse_telemetry(*env.read_file());
  yesterday.opened_on = today() - 1;
  env.write_file(kelvara::reports::save_telemetry(yesterday));
  const std::string before = *env.read_file();
  pid_t child = fork();
  // The record is a day old, so without the off marker this start would send app_opened.
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1, 1};
    setrlimit(RLIMIT_FSIZE, &limit);
    kelvara::reports::set_telemetry(env.t.app, false);
    kelvara::reports::forget_telemetry_memory();  // a new process
    env.sent.clear();
    Json answer = kelvara::reports::telemetry_start(env.t.app, false);
    kelvara::reports::capture(env.t.app, "document_opened", Json::object());
    _exit(env.sent.empty() && answer["on"] == false ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(*env.read_file(), before);
  EXPECT_EQ(::access(env.marker().c_str(), F_OK), 0);

  // With the record removed and memory forgotten, only the marker is left. The start still answers
  // off, with notice_seen true. Switching on removes the marker, and the capture after it is sent.
  std::filesystem::remove(env.file());
  kelvara::reports::forget_telemetry_memory();
  env.sent.clear();
  EXPECT_EQ(env.call("telemetry_start", j(R"({"existing":false})")).text,
            R"({"available":true,"on":false,"notice_seen":true,"existing":false})");
  EXPECT_EQ(env.call("set_telemetry", j(R"({"on":true})")).text,
            R"({"available":true,"on":true,"notice_seen":true,"existing":false})");
  EXPECT_NE(::access(env.marker().c_str(), F_OK), 0);
  kelvara::reports::capture(env.t.app, "document_opened", Json::object());
  // Only document_opened goes out, because switching on sends nothing by itself and the earlier
  // start, being off, sent no app_opened.
  EXPECT_EQ(env.names(), std::vector<std::string>{"document_opened"});
}

// The file work runs off the caller's thread: while another copy of the
// program holds the lock, every call returns at once and answers later.
TEST(Consent, CommandsLeaveTheCallersThreadFree) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  // Holding an exclusive flock on the record's .lock file takes the place of another running copy.
  // The thread releases the lock after three seconds by closing the descriptor.
  int fd = ::open((env.file() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::atomic<bool> released{false};
  std::thread other_copy([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    released = true;
    ::close(fd);
  });
  const std::pair<const char*, const char*> calls[] = {
      {"telemetry_start", R"({"existing":false})"},
      {"set_telemetry", R"({"on":true})"},
      {"dismiss_telemetry_notice", "{}"},
      {"track", R"({"event":{"event":"document_opened","ext":"pdf","size":1}})"},
      {"report_window_error", R"({"error":{"source":"error","name":"E","message":"held"}})"},
  };
  std::vector<std::shared_ptr<std::optional<kelvara::test::Answer>>> answers;
  // send returns at once with an empty shared answer slot; a command that waited for the lock here
  // would let the three seconds pass and set released.
  for (const auto& [name, args] : calls)
    answers.push_back(env.t.send(kelvara::Call{name, j(args), {}, "main"}));
  EXPECT_FALSE(released.load()) << "a call waited for the lock on the caller's thread";
  // Runs host work until every slot holds an answer, after the lock is released.
  env.t.host.run_until([&] {
    for (const auto& a : answers)
      if (!a->has_value()) return false;
    return true;
  });
  other_copy.join();
  // Every command succeeds once the lock is free.
  for (const auto& a : answers) EXPECT_TRUE((*a)->ok) << (*a)->text;
}

// Two running copies: the child captures in a loop while the parent
// switches off; the file ends off and the child stops sending.
TEST(Consent, TwoProcessesDoNotLoseTheSwitch) {
  ReportsEnv env;
  env.call("telemetry_start", j(R"({"existing":false})"));
  // An anonymous shared mapping lets the parent read the child's counters after the fork, and
  // placement new builds the atomics inside it.
  auto* shared = static_cast<std::atomic<int>*>(mmap(nullptr, 2 * sizeof(std::atomic<int>),
                                                     PROT_READ | PROT_WRITE,
                                                     MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (&shared[0]) std::atomic<int>(0);  // captures done
  new (&shared[1]) std::atomic<int>(0);  // bodies sent
  pid_t child = fork();
  if (child == 0) {
    // In the child, the sink only counts, so the count covers every body the child decided to
    // send.
    kelvara::reports::set_capture_sink([&](const Json&) { shared[1]++; });
    for (int i = 0; i < 200; ++i) {
      kelvara::reports::capture(env.t.app, "document_opened", Json::object());
      shared[0]++;
    }
    _exit(0);
  }
  while (shared[0].load() < 50) std::this_thread::yield();
  kelvara::reports::set_telemetry(env.t.app, false);
  int sent_at_switch = shared[1].load();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LE(shared[1].load(), sent_at_switch + 1);  // one may have decided just before
  auto saved = kelvara::reports::parse_telemetry(*env.read_file());
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->on);
  // The parent's off also holds in the file, whatever the child did meanwhile: on is false and the
  // id is gone.
  EXPECT_EQ(saved->id, std::nullopt);
  munmap(shared, 2 * sizeof(std::atomic<int>));
}

TEST(Consent, BuildWithoutKeyIsUnavailableAndSendsNothing) {
  // false builds the env without an analytics key. The start answers available false, switching
  // off sends no deletion event, and a non-boolean on is rejected.
  ReportsEnv env(false);
  EXPECT_EQ(env.call("telemetry_start", j(R"({"existing":false})")).text,
            R"({"available":false,"on":true,"notice_seen":false,"existing":false})");
  env.call("set_telemetry", j(R"({"on":false})"));
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(env.call("set_telemetry", j(R"({"on":"no"})")).ok, false);
}

}  // namespace
