/*
 * Checks three start-up helpers from outside the process. fix_stdio runs in a forked child, which
 * reads back where fds 0 to 2 point through /proc/self/fd and reports it over a pipe, so closing
 * the runner's own standard descriptors cannot disturb the test. install_sigpipe_handler is
 * checked through a spawned grep of the child's signal mask and through a write to a pipe with no
 * reader. executable_for_restart is compared with the /proc/self/exe link.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/process_start.h"

// Declared here because posix_spawnp below passes the parent's environment on to grep.
extern char** environ;

namespace kelvara {
namespace {

// Returns the path an open descriptor points to, or "closed" when readlink fails, as it does for a
// descriptor that is not open; targets longer than 256 bytes are cut short.
std::string fd_target(int fd) {
  char buffer[256];
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "closed";
}

// The child closes `closed`, calls fix_stdio and reports fd 0-2 on a pipe.
std::string stdio_after_fix(std::initializer_list<int> closed) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  pid_t pid = fork();
  // The child ends with _exit so that the runner's exit handlers and buffered output never run
  // twice.
  if (pid == 0) {
    close(report[0]);
    for (int fd : closed) close(fd);
    fix_stdio();
    std::string text;
    for (int fd = 0; fd <= 2; ++fd) text += fd_target(fd) + "\n";
    (void)!write(report[1], text.data(), text.size());
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  // The read loop reaches end of file only after the child exits, because the parent closed its
  // own copy of the write end first.
  while ((n = read(report[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return text;
}

TEST(ProcessStart, ClosedStandardDescriptorsGetDevNull) {
  EXPECT_EQ(stdio_after_fix({0, 1, 2}), "/dev/null\n/dev/null\n/dev/null\n");
  // The second case closes only fd 1, so fds 0 and 2 must come back pointing where the runner's
  // own fds point, read here before the fork.
  std::string kept0 = fd_target(0), kept2 = fd_target(2);
  EXPECT_EQ(stdio_after_fix({1}), kept0 + "\n/dev/null\n" + kept2 + "\n");
}

TEST(ProcessStart, SigpipeIsCaughtSoChildrenStartWithTheDefault) {
  signal(SIGPIPE, SIG_IGN);  // what a parent may hand us
  // The handler replaces SIG_IGN. An ignored signal stays ignored across exec, while a caught one
  // is reset to the default, which the SigIgn mask below checks.
  install_sigpipe_handler();

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {"grep", "SigIgn", "/proc/self/status", nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  // The matched line starts "SigIgn:" followed by a hex mask; bit SIGPIPE-1 set would mean grep
  // still ignored SIGPIPE.
  ASSERT_EQ(text.rfind("SigIgn:", 0), 0u) << text;
  unsigned long long mask = std::stoull(text.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << text;

  // With the handler in place a broken pipe does not kill the process, so the write returns -1
  // with errno EPIPE.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  errno = 0;
  EXPECT_EQ(write(p[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(p[1]);
}

TEST(ProcessStart, RestartExecutableIsTheRunningOne) {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(executable_for_restart(), std::string(buffer, static_cast<std::size_t>(n)));
}

}  // namespace
}  // namespace kelvara
