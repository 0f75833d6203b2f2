/*
 * Funnels fatal errors through one routine that calls an optional hook, writes one stderr line and
 * aborts. The hook sits in an atomic so any thread can set or read it. A per-thread flag lets it
 * run at most once per thread. Uncaught exceptions reach the same path through the terminate
 * handler.
 */
#include "core/fatal.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

namespace kelvara {
namespace {

std::atomic<FatalHook> g_hook{nullptr};
thread_local bool t_in_fatal = false;

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A failed or zero-byte write ends the loop, and any text left is not written.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void set_fatal_hook(FatalHook hook) {
  g_hook.store(hook);
}

std::string current_thread_name() {
  // On Linux the first thread's thread id equals the process id, which tells the main thread
  // apart.
  if (static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid()) return "main";
  // Linux thread names hold at most 15 characters plus the terminator, so 16 bytes fit any name.
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    return "unnamed";
  return name;
}

void fatal(std::string_view text, const std::source_location& where) {
  std::string thread = current_thread_name();
  // A fault inside the hook must not loop back into it.
  if (!t_in_fatal) {
    t_in_fatal = true;
    if (FatalHook hook = g_hook.load()) hook(text, thread.c_str(), where);
  }
  std::string line = "kelvara: fatal error on thread '" + thread + "' at " + where.file_name() +
                     ":" + std::to_string(where.line()) + ":" + std::to_string(where.column()) +
                     ": " + std::string(text) + "\n";
  write_all(2, line);
  std::abort();
}

void install_terminate_handler() {
  std::set_terminate([] {
    std::string text = "terminate called";
    if (auto current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        text += " after an exception: ";
        text += e.what();
      } catch (...) {
        text += " after an exception of unknown type";
      }
    }
    fatal(text);
  });
}

}  // namespace kelvara
