/*
 * Prepares the process at start: any closed standard descriptor is reopened onto /dev/null, and
 * SIGPIPE gets an empty handler instead of its default action, ending the process.
 */
#include "core/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace kelvara {

void fix_stdio() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF marks a closed descriptor; any other state is left alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is usually fd itself.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened < 0) continue;
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

namespace {
void ignore_signal(int) {}
}  // namespace

void install_sigpipe_handler() {
  struct sigaction action {};
  // Unlike SIG_IGN, a caught signal reverts to its default in programs started by exec.
  action.sa_handler = ignore_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace kelvara
