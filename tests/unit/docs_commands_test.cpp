/*
 * Checks the document commands end to end through TestApp's dispatcher, where each call gives a
 * command name and a JSON or raw-byte argument and gets back an Answer made of an ok flag and JSON
 * text. The first test fixes a known modification time and checks stat_document, read_text and
 * document_modified, including a missing file. The second feeds save_part raw bytes and a
 * percent-encoded x-name header, with XDG_RUNTIME_DIR pointed at the test folder. The third fills
 * the blocking pool so a FIFO read stalls behind it, while the change check still answers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "tests/unit/docs_test_support.h"
#include "tests/unit/test_support.h"

namespace kelvara {
namespace {

using test::Answer;
using test::TestApp;

// Builds the {"path": ...} argument object that the path commands take.
Json path_arg(const std::string& path) {
  return Json{{"path", path}};
}

TEST(DocsCommands, AnswersThroughTheDispatcher) {
  test::TempDir dir;
  test::write_file(dir / "a.md", "# hi");
  // UTIME_OMIT leaves the access time alone, and the second entry sets mtime to 1700000000 s and
  // 250000000 ns; the commands report this in milliseconds as 1700000000*1000 + 250 =
  // 1700000000250.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "a.md").c_str(), times, 0), 0);
  // The path is JSON-encoded here so the expected text matches however dump escapes it.
  const std::string a = Json(dir / "a.md").dump();
  TestApp t;
  struct Case {
    const char* command;
    std::string path;
    Answer expected;
  };
  // For a missing file, document_modified still succeeds with null, while stat_document fails with
  // the system's wording for error 2.
  const Case cases[] = {
      {"stat_document",
       dir / "a.md",
       {true, R"({"path":)" + a +
                  R"(,"name":"a.md","ext":"md","size":4,"modified":1700000000250,"isText":true})"}},
      {"read_text", dir / "a.md", {true, R"("# hi")"}},
      {"document_modified", dir / "a.md", {true, "1700000000250"}},
      {"document_modified", dir / "gone", {true, "null"}},
      {"stat_document",
       dir / "gone",
       {false, "Could not open the file. No such file or directory (os error 2)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.call(c.command, path_arg(c.path)), c.expected) << c.command << " " << c.path;
}

// A JSON object body is refused with "The file's bytes are missing.", so save_part needs a raw
// byte body; the saved file lands under dir/kelvara-parts/<pid>-<n>/ with its name percent-decoded
// from x-name.
TEST(DocsCommands, SavePartTakesARawBody) {
  test::TempDir dir;
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  TestApp t;
  EXPECT_EQ(t.call(Call{"save_part", Json::object(), {{"x-name", "a.bin"}}, "main"}),
            (Answer{false, "The file's bytes are missing."}));
  Answer saved = t.call(Call{"save_part", Bytes{}, {{"x-name", "my%20notes.txt"}}, "main"});
  ASSERT_TRUE(saved.ok) << saved.text;
  std::string path = Json::parse(saved.text).get<std::string>();
  EXPECT_TRUE(path.starts_with(dir / "kelvara-parts/" + std::to_string(getpid()) + "-")) << path;
  EXPECT_TRUE(path.ends_with("/my notes.txt")) << path;
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // With no x-name header, the saved name falls back to "file".
  Answer unnamed = t.call(Call{"save_part", Bytes{'x'}, {}, "main"});
  ASSERT_TRUE(unnamed.ok) << unnamed.text;
  EXPECT_TRUE(Json::parse(unnamed.text).get<std::string>().ends_with("/file"));
}

// With every pool thread busy and a read of a FIFO queued behind them, the
// change check still answers at once; the read follows when the pool frees.
TEST(DocsCommands, BusyPoolDoesNotDelayTheChangeCheck) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "p.txt").c_str(), 0600), 0);
  // Holding the FIFO open for reading and writing keeps a writer present for the whole test; it is
  // closed at the end.
  int writer = open((dir / "p.txt").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  TestApp t;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // The 32 tasks block on the shared future, keeping the blocking pool's threads occupied until
  // gate is set.
  for (int i = 0; i < 32; ++i) t.app.pools.blocking.post([opened] { opened.wait(); });

  // send queues the call and returns a handle whose optional answer fills in later; call waits for
  // its answer.
  auto read = t.send(Call{"read_text", path_arg(dir / "p.txt"), {}, "main"});
  Answer modified = t.call("document_modified", path_arg(dir / "p.txt"));
  EXPECT_TRUE(modified.ok);
  EXPECT_NE(modified.text, "null");
  EXPECT_FALSE(read->has_value());

  // Releasing the gate frees the pool; run_until drives the host until the queued read answers,
  // and an empty FIFO reads as "".
  gate.set_value();
  t.host.run_until([&] { return read->has_value(); });
  EXPECT_EQ(**read, (Answer{true, R"("")"}));
  close(writer);
}

}  // namespace
}  // namespace kelvara
