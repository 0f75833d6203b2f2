/*
 * Tests restart_image, which calls a wind-down step and then replaces the running process with a
 * program file; if the exec fails, it calls a wind-up step and returns an error text. Files that
 * cannot run are refused before either step. A failed exec leaves the pools working again. Cases
 * where the exec succeeds run in a forked child, since the exec would otherwise replace the test
 * process itself, and the parent reads what the child left in a pipe or a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/pools.h"
#include "core/restart.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvara-restart-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sets the mode explicitly after writing, because the mode a new file gets depends on the umask.
  std::string file(const std::string& name, const std::string& text, mode_t mode) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
  }

  std::string dir_;
};

TEST_F(Restart, AFileThatCannotRunIsRefusedBeforeAnythingWindsDown) {
  // An empty path, a missing file, a folder and a file without execute permission are each refused
  // with the system's error text and number.
  const std::pair<std::string, std::string> cases[] = {
      {"", "The program file to restart is not known."},
      {dir_ + "/gone", "Could not restart: No such file or directory (os error 2)"},
      {dir_, "Could not restart: Permission denied (os error 13)"},
      {file("plain", "#!/bin/sh\n", 0644), "Could not restart: Permission denied (os error 13)"},
  };
  for (const auto& [path, error] : cases) {
    int steps = 0;
    // Both steps bump one counter, so a count of zero shows that neither wind-down nor wind-up
    // ran.
    RestartSteps counted{[&] { ++steps; }, [&] { ++steps; }};
    EXPECT_EQ(restart_image(path, "kelvara", counted), error) << path;
    EXPECT_EQ(steps, 0) << path;
  }
}

// The old symptom: every later command went unanswered because the pools
// stayed stopped.
TEST_F(Restart, AFailedExecLeavesTheWorkersWorking) {
  Pool pool("test-rt", 2);
  std::mutex mutex;
  std::condition_variable cv;
  int ran = 0;
  auto task = [&] {
    std::lock_guard lock(mutex);
    ++ran;
    cv.notify_all();
  };
  std::string order;
  // Wind-down holds the pool and posts a task; wind-up resumes it. ran reaches 2 only if the held
  // task and the later one both run after the failed exec.
  RestartSteps steps{[&] {
                       order += "down ";
                       pool.hold();
                       pool.post(task);  // arrives while the exec is under way
                     },
                     [&] {
                       order += "up";
                       pool.resume();
                     }};
  // The execute bit is set but the content is neither a script header nor a program, so the exec
  // itself fails after wind-down has run.
  const std::string garbage = file("garbage", "not a program\n", 0755);
  EXPECT_EQ(restart_image(garbage, "kelvara", steps),
            "Could not restart: Exec format error (os error 8)");
  EXPECT_EQ(order, "down up");
  pool.post(task);
  std::unique_lock lock(mutex);
  // The wait is bounded, so a pool left on hold fails the test instead of hanging it.
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return ran == 2; }));
}

TEST_F(Restart, ARunnableFileReplacesTheProcess) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    // The steps write to the parent through the pipe, because the child's memory is gone once the
    // exec succeeds.
    RestartSteps steps{[&] { (void)!write(pipe_fds[1], "down", 4); },
                       [&] { (void)!write(pipe_fds[1], "up", 2); }};
    restart_image("/bin/true", "true", steps);
    // Reached only if restart_image returns; status 7 then tells this apart from the 0 that
    // /bin/true exits with.
    _exit(7);
  }
  close(pipe_fds[1]);
  std::string seen;
  char buffer[16];
  // Reads until every write end is closed, which happens when the replaced child exits.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Only down appears, because wind-up runs only when the exec fails.
  EXPECT_EQ(seen, "down");
}

// A bundle's restart passes the environment it was given, nothing more.
TEST_F(Restart, TheGivenEnvironmentReachesTheNewImage) {
  const std::string out = dir_ + "/env.txt";
  const std::string script = file("script", "#!/bin/sh\nenv > \"$OUT\"\n", 0755);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The new image gets only these two entries; lines starting with APPIMAGE are also collected,
    // so any that leaked in would fail the comparison.
    const std::vector<std::string> environment{"OUT=" + out, "KEEP=1"};
    restart_image(script, "kelvara", {}, &environment);
    _exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(out);
  std::string line;
  std::vector<std::string> seen;
  while (std::getline(in, line))
    if (line.starts_with("OUT=") || line.starts_with("KEEP=") || line.starts_with("APPIMAGE="))
      seen.push_back(line);
  std::sort(seen.begin(), seen.end());  // in the shell's order
  EXPECT_EQ(seen, (std::vector<std::string>{"KEEP=1", "OUT=" + out}));
}

}  // namespace
}  // namespace kelvara
