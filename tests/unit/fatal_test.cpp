/*
 * Death tests check that fatal writes the thread name, the source location and the message, calls
 * the hook from set_fatal_hook first, then aborts with SIGABRT. Exceptions escaping Pool tasks,
 * and std::terminate once install_terminate_handler has run, take the same path.
 * current_thread_name reports "main" on the main thread and the set name elsewhere.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "core/fatal.h"
#include "core/pools.h"

namespace kelvara {
namespace {

// Runs body on a new thread given the name, and joins it.
void on_named_thread(const char* name, void (*body)()) {
  std::thread([=] {
    pthread_setname_np(pthread_self(), name);
    body();
  }).join();
}

// Writes straight to descriptor 2 so the hook's line appears in the stderr that the death test
// matches, ahead of fatal's own line.
void hook(std::string_view text, const char* thread, const std::source_location&) {
  std::string line = "hook saw '" + std::string(text) + "' on " + thread + "\n";
  (void)!write(2, line.data(), line.size());
}

TEST(FatalDeathTest, NamesThreadAndPlaceThenAborts) {
  // The threadsafe style re-runs the test binary for each death test instead of forking a process
  // that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(on_named_thread("t-fatal", [] { fatal("the disk is gone"); }),
              ::testing::KilledBySignal(SIGABRT),
              "thread 't-fatal' at [^ ]*fatal_test\\.cpp:[0-9]+:[0-9]+: the disk is gone");
  EXPECT_EXIT(
      {
        set_fatal_hook(hook);
        fatal("hooked");
      },
      ::testing::KilledBySignal(SIGABRT), "hook saw 'hooked' on main\n.*thread 'main'.*hooked");
}

TEST(FatalDeathTest, EscapingExceptionsTakeTheFatalPath) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Pool threads are named with an index suffix, such as "t-pool-0"; the pause loop keeps the
  // child alive until the task's exception aborts it.
  EXPECT_EXIT(
      {
        Pool pool("t-pool", 1);
        pool.post([] { throw std::runtime_error("no space left"); });
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGABRT), "thread 't-pool-0'.*a task failed: no space left");
  EXPECT_EXIT(
      {
        install_terminate_handler();
        on_named_thread("t-throw", [] {
          try {
            throw std::logic_error("bad state");
          } catch (...) {
            std::terminate();
          }
        });
      },
      ::testing::KilledBySignal(SIGABRT),
      "thread 't-throw'.*terminate called after an exception: bad state");
}

TEST(Fatal, MainThreadIsCalledMain) {
  EXPECT_EQ(current_thread_name(), "main");
  std::string name;
  on_named_thread("t-other", [] {});
  // Naming another thread leaves the main thread's name as "main", and the new thread reads back
  // its own name.
  std::thread([&] {
    pthread_setname_np(pthread_self(), "t-other");
    name = current_thread_name();
  }).join();
  EXPECT_EQ(name, "t-other");
}

}  // namespace
}  // namespace kelvara
