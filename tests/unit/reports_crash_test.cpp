/*
 * Tests crash recording and the report built from it. Death tests run each fatal path in a child
 * after crash::install: a segfault, a stack overflow, abort, fatal, exceptions escaping a noexcept
 * function, and fatal on a named and on an unnamed thread. The parent then reads the single
 * crash.json left in that case's data folder and checks its fields and the exception event made
 * from it. The remaining tests check the parts alone: strict reading of a saved record in object
 * or array form, trace line parsing, cutting of the crash machinery's frames, file-name shortening
 * and the event's shape.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "reports/crash.h"
#include "core/data_folder.h"
#include "core/fatal.h"
#include "tests/unit/test_support.h"

namespace kelvara::crash_test {
namespace {

using crash::BacktraceFrame;
namespace fs = std::filesystem;

// ---- triggers: each runs in a death-test child after install ----

volatile bool g_always = true;

// Stores through a volatile null pointer so the store cannot be dropped, raising SIGSEGV in
// segv_now's own frame; noinline keeps that frame in the backtrace.
[[gnu::noinline]] void segv_now() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

// Each call puts a 512-byte frame on the stack and recurses while g_always holds. The volatile
// reads and the store after the call keep the recursion from becoming a loop, so the stack
// overflows.
[[gnu::noinline]] void recurse_forever(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (g_always) recurse_forever(depth + frame[0]);
  frame[1] = frame[0];
}

[[gnu::noinline]] void abort_now() {
  std::abort();
}

// The fatal cases are the ones that expect a source location in the record.
[[gnu::noinline]] void fatal_boom() {
  fatal("boom");
}

[[gnu::noinline]] void throw_runtime_error() {
  // The message carries a home-folder path, which the report must strip.
  throw std::runtime_error("x /home/ann/y");
}
// An int carries no message, and its case expects the text "panic".
[[gnu::noinline]] void throw_int() {
  throw 42;
}
// An exception leaving a noexcept function ends in std::terminate on this thread.
[[gnu::noinline]] void escape(void (*thrower)()) noexcept {
  thrower();
}
void escape_runtime_error() {
  escape(throw_runtime_error);
}
void escape_int() {
  escape(throw_int);
}

[[gnu::noinline]] void fatal_on_thread() {
  fatal("worker gave up");
}
// Names the thread so the record's thread field carries that name; the bare thread below leaves
// the field empty.
void fatal_on_named_thread() {
  std::thread([] {
    pthread_setname_np(pthread_self(), "kelvara-async-3");
    fatal_on_thread();
  }).join();
}
void fatal_on_bare_thread() {
  std::thread(fatal_on_thread).join();
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One data folder per case under a root shared with the death-test children.
fs::path case_folder(const std::string& name) {
  // The root is created once and kept in the environment, so death-test children, which rerun this
  // code, use the parent's root.
  const char* root = std::getenv("KELVARA_CRASH_TEST_ROOT");
  if (!root) {
    std::string pattern = (fs::temp_directory_path() / "kelvara-crash-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("KELVARA_CRASH_TEST_ROOT", pattern.c_str(), 1);
    root = std::getenv("KELVARA_CRASH_TEST_ROOT");
  }
  fs::path folder = fs::path(root) / name;
  // XDG_DATA_HOME sends this case's data folder to folder/kIdentifier, the path returned.
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  return folder / kIdentifier;
}

// Only the parent reaches the end of a death test's body.
void remove_case(const fs::path& folder) {
  // Removes the case's XDG folder, then tries the root, which fails and is ignored while other
  // cases' folders remain.
  std::error_code ignored;
  fs::remove_all(folder.parent_path(), ignored);
  fs::remove(folder.parent_path().parent_path(), ignored);  // the root, once empty
}

// thread is the name the record must hold, or nullopt for an unnamed thread; has_location tells
// whether the record must carry a source location.
struct DeathCase {
  const char* name;
  void (*trigger)();
  int signal;
  const char* message;
  std::optional<std::string> thread;
  bool has_location;
  const char* faulting;  // the innermost frame the report must keep
};

TEST(CrashDeathTest, EachFatalPathWritesOneRecordAndReportsIt) {
  // The threadsafe style reruns the test binary for each death test rather than forking the
  // running process, which suits the cases that start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const DeathCase cases[] = {
      {"segv", segv_now, SIGSEGV, "fatal signal SIGSEGV", "main", false, "segv_now"},
      {"overflow", [] { recurse_forever(0); }, SIGSEGV, "fatal signal SIGSEGV", "main", false,
       "recurse_forever"},
      {"abort", abort_now, SIGABRT, "fatal signal SIGABRT", "main", false, "abort_now"},
      {"fatal", fatal_boom, SIGABRT, "boom", "main", true, "fatal_boom"},
      {"exception", escape_runtime_error, SIGABRT, "x /home/ann/y", "main", false,
       "throw_runtime_error"},
      {"int", escape_int, SIGABRT, "panic", "main", false, "throw_int"},
      {"named", fatal_on_named_thread, SIGABRT, "worker gave up", "kelvara-async-3", true,
       "fatal_on_thread"},
      {"bare", fatal_on_bare_thread, SIGABRT, "worker gave up", std::nullopt, true,
       "fatal_on_thread"},
  };
  // A death-test child reruns this loop up to its own case, so every check
  // comes after it.
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before EXPECT_EXIT, so the child inherits the environment and records into this case's
    // folder.
    case_folder(c.name);
    // The child must die by the case's signal; its output is not checked.
    EXPECT_EXIT(
        {
          crash::install("0.2.1");
          c.trigger();
        },
        ::testing::KilledBySignal(c.signal), "");
  }
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = case_folder(c.name);

    fs::path file = folder / "crash.json";
    struct stat info {};
    // The record must exist with mode 0600 and be the only entry in the folder.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "only crash.json is left";
    std::string text = read_file(file);
    // Dumping the strictly parsed record must reproduce the text, which shows the record is
    // written compact, without spaces, and with keys in the order the Json type dumps them.
    auto compact = parse_strict(text);
    ASSERT_TRUE(compact) << text;
    EXPECT_EQ(compact->dump(), text) << "compact, keys in order";
    auto saved = crash::parse_saved(text);
    ASSERT_TRUE(saved) << text;
    EXPECT_EQ(saved->message, c.message);
    EXPECT_EQ(saved->thread, c.thread);
    EXPECT_EQ(saved->app_version, "0.2.1");
    EXPECT_GT(saved->at, 1700000000u);
    // A location must give this file's path relative to the source root.
    if (c.has_location) {
      ASSERT_TRUE(saved->location);
      EXPECT_EQ(saved->location->rfind("tests/unit/reports_crash_test.cpp:", 0), 0u)
          << *saved->location;
    } else {
      EXPECT_EQ(saved->location, std::nullopt);
    }

    // The next start's event.
    Json properties = crash::crash_exception(*saved);
    // Frames run from the outermost call to the innermost, so the last one must be the faulting
    // function, marked in_app; at most 60 frames are kept.
    const Json& exception = properties["$exception_list"][0];
    const Json& frames = exception["stacktrace"]["frames"];
    ASSERT_FALSE(frames.empty()) << saved->backtrace;
    EXPECT_LE(frames.size(), 60u);
    const Json& last = frames.back();
    EXPECT_NE(last["function"].get<std::string>().find(c.faulting), std::string::npos)
        << saved->backtrace;
    EXPECT_TRUE(last["in_app"].get<bool>()) << last.dump();
    // No frame may come from the crash handler, fatal, the throw or terminate machinery, or abort
    // itself, and no file name may be absolute.
    for (const Json& frame : frames) {
      std::string function = frame["function"];
      for (const char* machinery :
           {"kelvara::crash::", "kelvara::fatal", "__cxa_throw", "std::terminate"})
        EXPECT_EQ(function.find(machinery), std::string::npos) << function;
      EXPECT_NE(function, "abort");
      if (frame.contains("filename")) {
        EXPECT_NE(frame["filename"].get<std::string>()[0], '/');
      }
    }
    // The home-folder path in the message must not reach the event's value.
    EXPECT_EQ(exception["value"].get<std::string>().find("/home/ann"), std::string::npos);
    EXPECT_EQ(properties["thread"], c.thread ? Json(*c.thread) : Json(nullptr));
    // Cleanup comes after every check, so a failed ASSERT leaves the folder to inspect.
    remove_case(folder);
  }
}

// A crash.json already waiting is left as it is; the new crash does not overwrite it.
TEST(CrashDeathTest, KeepsTheFirstRecordUntilItIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::path folder = case_folder("second");
  fs::create_directories(folder);
  const std::string first = R"({"message":"first","backtrace":"","app_version":"0.2.0","at":1})";
  std::ofstream(folder / "crash.json") << first;
  EXPECT_EXIT(
      {
        crash::install("0.2.1");
        segv_now();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(read_file(folder / "crash.json"), first);
  remove_case(folder);
}

// A pending record without at is invalid. send_pending_crash removes it, and the child's exit code
// reports whether the file is gone.
TEST(CrashDeathTest, AnInvalidPendingFileIsRemovedUnsent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::path folder = case_folder("invalid");
  fs::create_directories(folder);
  std::ofstream(folder / "crash.json")
      << R"({"message":"no time","backtrace":"","app_version":"1"})";
  EXPECT_EXIT(
      {
        crash::install("0.2.1");
        test::TestApp t;
        crash::send_pending_crash(t.app);
        std::_Exit(fs::exists(folder / "crash.json") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  remove_case(folder);
}

// ---- the report side, on its own ----

TEST(CrashReport, ReadsTheRecord) {
  // Keys may come in any order, and unknown keys are ignored.
  auto full = crash::parse_saved(
      R"({"at":5,"app_version":"0.2.1","backtrace":"b","thread":"t","location":"a.cpp:1:2","message":"m","extra":[1]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->message, "m");
  EXPECT_EQ(full->location, "a.cpp:1:2");
  EXPECT_EQ(full->thread, "t");
  EXPECT_EQ(full->at, 5u);

  // The array form gives message, location, thread, backtrace, app_version and at by position, and
  // null leaves an optional field empty.
  auto positional = crash::parse_saved(R"(["m",null,null,"b","0.2.1",7])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->thread, std::nullopt);
  EXPECT_EQ(positional->at, 7u);

  auto no_thread = crash::parse_saved(R"({"message":"m","backtrace":"","app_version":"v","at":0})");
  ASSERT_TRUE(no_thread);
  EXPECT_EQ(no_thread->thread, std::nullopt);
  EXPECT_EQ(no_thread->location, std::nullopt);

  // Refused: a missing, negative or fractional at; a field of the wrong type; a repeated key;
  // trailing text; a short array; and empty text.
  for (const char* invalid : {
           R"({"message":"m","backtrace":"","app_version":"v"})",
           R"({"message":"m","backtrace":"","app_version":"v","at":-1})",
           R"({"message":"m","backtrace":"","app_version":"v","at":1.5})",
           R"({"message":1,"backtrace":"","app_version":"v","at":1})",
           R"({"message":"m","thread":3,"backtrace":"","app_version":"v","at":1})",
           R"({"message":"m","message":"n","backtrace":"","app_version":"v","at":1})",
           R"({"message":"m","backtrace":"","app_version":"v","at":1} x)",
           R"(["m",null,null,"b","v"])",
           "",
       })
    EXPECT_FALSE(crash::parse_saved(invalid)) << invalid;
}

TEST(CrashReport, ParsesStackTraceLines) {
  // A frame line is an index and a colon after leading spaces, and an "at" line after it gives
  // file, line and column. Text before the first frame and lines not in that form are skipped, and
  // CRLF endings are accepted. A ::h suffix of 16 hex digits is dropped while a shorter one stays,
  // mangled names are demangled, and a location without a column or with a non-numeric line leaves
  // the file empty.
  auto frames = crash::parse_backtrace(
      "at ignored.cpp:1:1\r\n"
      "  0: my::func::h0123456789abcdef\r\n"
      "      at src/window:7:3\n"
      "  1: my::func::h0123\n"
      "      at src/window:7\n"
      "x1: foo\n"
      "no separator\n"
      "  2: _ZN7kelvara4openEv\n"
      "      at C:/src/window:+7:3\n"
      "  3: other\n"
      "      at src/window:x:3\n"
      "  4: last::hABCDEF0123456789\n"
      "      at a:4294967296:1\n");
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0].function, "my::func");
  EXPECT_EQ(frames[0].file, "src/window");
  EXPECT_EQ(frames[0].line, 7u);
  EXPECT_EQ(frames[0].column, 3u);
  EXPECT_EQ(frames[1].function, "my::func::h0123");
  EXPECT_EQ(frames[1].file, std::nullopt);
  EXPECT_EQ(frames[2].function, "kelvara::open()");  // demangled
  EXPECT_EQ(frames[2].file, "C:/src/window");
  EXPECT_EQ(frames[3].file, std::nullopt);
  EXPECT_EQ(frames[4].function, "last");
  EXPECT_EQ(frames[4].file, std::nullopt);
}

// Frames with only a function name: no file, and line and column 0.
std::vector<BacktraceFrame> named(std::initializer_list<const char*> functions) {
  std::vector<BacktraceFrame> frames;
  for (const char* f : functions) frames.push_back({f, std::nullopt, 0, 0});
  return frames;
}

std::vector<std::string> functions_of(const std::vector<BacktraceFrame>& frames) {
  std::vector<std::string> out;
  for (const auto& f : frames) out.push_back(f.function);
  return out;
}

// In each row, everything down to and including the crash machinery goes: the handler, the signal
// return trampoline, abort and raise, terminate and __cxa_throw, and fatal. The caller's frames
// and everything outside them stay, and a trace with only unknown frames is kept whole.
TEST(CrashReport, CutsThePanicMachinery) {
  using V = std::vector<std::string>;
  struct Row {
    std::vector<BacktraceFrame> frames;
    V kept;
  } rows[] = {
      {named({"kelvara::crash::(anonymous namespace)::on_signal(int, siginfo_t*, void*)",
              "__restore_rt", "kelvara::view::draw()", "main"}),
       V{"kelvara::view::draw()", "main"}},
      {named({"__pthread_kill_implementation", "raise", "abort", "kelvara::caller()", "main"}),
       V{"kelvara::caller()", "main"}},
      {named({"kelvara::crash::(anonymous namespace)::on_terminate()", "std::terminate()",
              "__cxa_throw", "kelvara::thrower()", "main"}),
       V{"kelvara::thrower()", "main"}},
      {named({"kelvara::fatal(std::basic_string_view<char>, std::source_location const&)",
              "kelvara::load()", "start_thread"}),
       V{"kelvara::load()", "start_thread"}},
      {named({"helper", "kelvara::crash::save_all()", "kelvara::crash::install(x)", "user"}),
       V{"user"}},
      {named({"?", "?", "f"}), V{"?", "?", "f"}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(functions_of(crash::cut_panic_frames(row.frames)), row.kept);

  // An unnamed frame whose file is libc's sigaction source counts as the signal trampoline and is
  // cut.
  std::vector<BacktraceFrame> trampoline = named({"kelvara::crash::x()", "?", "kelvara::f()"});
  trampoline[1].file = "../sysdeps/unix/sysv/linux/x86_64/libc_sigaction.c";
  EXPECT_EQ(functions_of(crash::cut_panic_frames(trampoline)), V{"kelvara::f()"});
}

// Leading ./ parts and everything before a core or platform folder are dropped, and backslashes
// become slashes. System headers keep their path from usr or include without the leading slash,
// and a path with no known folder stays whole.
TEST(CrashReport, ShortensFileNames) {
  std::pair<const char*, const char*> rows[] = {
      {"./core/reports/crash.cpp", "core/reports/crash.cpp"},
      {"/home/dev/kelvara/core/app.cpp", "core/app.cpp"},
      {"C:\\src\\core\\app.cpp", "core/app.cpp"},
      {"/home/dev/kelvara/platform/window.cpp", "platform/window.cpp"},
      {"/usr/include/c++/12/bits/stl_vector.h", "usr/include/c++/12/bits/stl_vector.h"},
      {"/opt/gcc/include/c++/12/vector", "include/c++/12/vector"},
      {"././tests/unit/a.cpp", "tests/unit/a.cpp"},
      {"/home/dev/build/gen.cpp", "/home/dev/build/gen.cpp"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(crash::short_file_name(in), out) << in;
}

TEST(CrashReport, BuildsTheExceptionEvent) {
  std::string trace;
  // 101 frames, where frame 0 is crash machinery. After the cut, f1 to f100 remain, the 60
  // innermost, f1 to f60, are kept, and the event lists them outermost first, so f60 comes first
  // and f1 last.
  for (int i = 0; i < 101; ++i) {
    trace += "  " + std::to_string(i) + ": " +
             (i == 0 ? std::string("kelvara::crash::record()")
                     : "kelvara::f" + std::to_string(i) + "()") +
             "\n";
    if (i == 1) trace += "      at ./platform/window.cpp:12:5\n";
    if (i == 2) trace += "      at /home/dev/build/gen.cpp:3:1\n";
  }
  // The message and the location carry home-folder paths that the event must scrub.
  crash::Saved saved{"boom in /home/ann/docs/a.pdf",
                     "/home/dev/build/gen.cpp:3:9",
                     "main",
                     trace,
                     "0.2.1",
                     1800000000};
  Json p = crash::crash_exception(saved);
  std::vector<std::string> keys;
  for (auto& [key, value] : p.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"$exception_level", "$exception_list", "crashed_at",
                                            "crashed_version", "dev_build", "panic_location",
                                            "source", "thread"}));
  EXPECT_EQ(p["$exception_level"], "fatal");
  EXPECT_EQ(p["crashed_at"], 1800000000u);
  EXPECT_EQ(p["crashed_version"], "0.2.1");
  EXPECT_EQ(p["dev_build"], false);
  EXPECT_EQ(p["source"], "native_crash");
  EXPECT_EQ(p["thread"], "main");
  EXPECT_EQ(p["panic_location"].get<std::string>().find("/home/dev"), std::string::npos);
  const Json& e = p["$exception_list"][0];
  EXPECT_EQ(e["type"], "panic");
  EXPECT_EQ(e["mechanism"], Json::parse(R"({"handled":false,"synthetic":false})"));
  EXPECT_EQ(e["value"].get<std::string>().find("/home/ann"), std::string::npos);
  EXPECT_EQ(e["stacktrace"]["type"], "raw");
  const Json& frames = e["stacktrace"]["frames"];
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_EQ(frames.front()["function"], "kelvara::f60()");
  // The innermost kept frame has its ./ prefix removed, line and column copied, and in_app true.
  EXPECT_EQ(frames.back(),
            Json::parse(R"j({"platform":"custom","lang":"cpp","function":"kelvara::f1()",
      "resolved":true,"in_app":true,"filename":"platform/window.cpp","lineno":12,"colno":5})j"));
  // short_file_name leaves this build path whole, so the event's own scrubbing has to drop its
  // home-folder part.
  const Json& scrubbed = frames[frames.size() - 2];
  EXPECT_EQ(scrubbed["function"], "kelvara::f2()");
  EXPECT_EQ(scrubbed["filename"].get<std::string>().find("/home/dev"), std::string::npos);

  // crash_frames_json reverses the order, so list[0] is foreign::g(), not in_app, and list[1] is
  // the templated function, in_app because its name contains the program's namespace after the
  // return type.
  std::vector<BacktraceFrame> templated =
      named({"std::vector<int> kelvara::make()", "foreign::g()"});
  Json list = crash::crash_frames_json(templated);
  EXPECT_EQ(list[0]["in_app"], false);
  EXPECT_EQ(list[1]["in_app"], true);
  EXPECT_FALSE(list[0].contains("filename"));
}

}  // namespace
}  // namespace kelvara::crash_test
