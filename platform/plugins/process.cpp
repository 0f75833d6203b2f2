// plugin:process — restart: the same process image again, with no files
// (from a bundle: the bundle file, without the variables its start script set).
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
#include <optional>
#include <vector>

#include "core/bundle.h"
#include "platform/plugins/plugin_args.h"
#include "core/process_start.h"
#include "core/restart.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace kelvara::platform {

namespace {

// Every descriptor above stderr closes at exec. Answers the descriptors that
// were changed, so a failed exec can put them back.
std::vector<int> cloexec_from_3() {
  std::vector<int> changed;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) {
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    return changed;
  }
  const int own = dirfd(fds);
  while (const dirent* entry = readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    if (fd < 3 || fd == own) continue;
    const int flags = fcntl(fd, F_GETFD);
    if (flags == -1 || (flags & FD_CLOEXEC)) continue;
    if (fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0) changed.push_back(fd);
  }
  closedir(fds);
  return changed;
}

void clear_cloexec(const std::vector<int>& fds) {
  for (int fd : fds) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
}

// The program name as it was started.
std::string first_argument() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::string first = text.substr(0, text.find('\0'));
  return first.empty() ? "kelvara" : first;
}

void restart(App&, const Call&, const Reply& reply, const Grant*) {
  Shell& shell = Shell::get();
  std::vector<int> made_cloexec;
  RestartSteps steps;
  steps.wind_down = [&] {
    shell.app().pools.hold();
    shell.run_exit_hooks();
    if (gdk_display_get_default() != nullptr)
      gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::fflush(nullptr);
    made_cloexec = cloexec_from_3();
  };
  // A failed exec leaves the process as it was.
  steps.wind_up = [&] {
    clear_cloexec(made_cloexec);
    shell.undo_exit_hooks();
    shell.app().pools.resume();
  };
  // A bundle's start script sets its own variables for the new image.
  std::optional<std::vector<std::string>> environment;
  if (bundle_at_start()) environment = without_bundle_variables(environ);
  reply.reject(restart_image(executable_for_restart(), first_argument(), steps,
                             environment ? &*environment : nullptr));
}

}  // namespace

void register_process_plugin(PluginRegistry& registry) {
  registry.add("plugin:process|restart", restart);
}

}  // namespace kelvara::platform
