// plugin:process — restart: the same process image again, with no files.
#include <dirent.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "shell/os_error.h"
#include "shell/platform/plugins/plugin_args.h"
#include "shell/process_start.h"

#ifndef CLOSE_RANGE_CLOEXEC
// Flag value used when the system headers do not define it.
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace kelvara::platform {

namespace {

// Every descriptor above stderr closes at exec.
void cloexec_from_3() {
  // One close_range call marks every descriptor from 3 upward; if the call fails, each entry of
  // /proc/self/fd is marked one by one.
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  const int own = dirfd(fds);
  while (const dirent* entry = readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    // Skips the standard streams, the "." and ".." entries (atoi gives 0 for them) and the
    // descriptor of the directory being read.
    if (fd < 3 || fd == own) continue;
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  closedir(fds);
}

// The program name as it was started.
std::string first_argument() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // cmdline holds NUL-separated arguments, so the text up to the first NUL is argv[0]; "kelvara"
  // is used when that is empty or unreadable.
  std::string first = text.substr(0, text.find('\0'));
  return first.empty() ? "kelvara" : first;
}

void restart(App&, const Call&, const Reply& reply, const Grant*) {
  const std::string executable = executable_for_restart();
  if (executable.empty()) {
    reply.reject("The program file to restart is not known.");
    return;
  }
  std::string argv0 = first_argument();

  // exec replaces the image without running destructors, so the pools stop and the exit hooks run
  // first, and the clipboard is handed over for storage.
  Shell::get().app().pools.stop();
  Shell::get().run_exit_hooks();
  if (gdk_display_get_default() != nullptr) gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::fflush(nullptr);
  cloexec_from_3();

  char* const argv[] = {argv0.data(), nullptr};
  execv(executable.c_str(), argv);
  // execv returns only on failure, so reaching this line means no restart happened.
  reply.reject("Could not restart: " + os_error_text(errno));
}

}  // namespace

void register_process_plugin(PluginRegistry& registry) {
  registry.add("plugin:process|restart", restart);
}

}  // namespace kelvara::platform
