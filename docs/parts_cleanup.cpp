/*
 * Removes leftover part folders under the parts root, working through directory descriptors and
 * never following links, so each removal stays inside the folder it was opened from.
 * remove_dead_parts checks that the root is owned by this user. It then deletes each <pid>-* entry
 * whose process is gone, and remove_at empties folders depth-first before removing them.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "docs/parts_folder.h"

namespace kelvara::docs {
namespace {

constexpr int kMaxDepth = 32;

std::vector<std::string> entries(int dir) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate keeps
  // the caller's dir open.
  int copy = dup(dir);
  if (copy < 0) return names;
  DIR* d = fdopendir(copy);
  if (!d) {
    close(copy);
    return names;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  return names;
}

void remove_at(int dir, const std::string& name, int depth) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(dir, name.c_str(), 0);
    return;
  }
  // Past kMaxDepth levels nothing is removed, so the parents' AT_REMOVEDIR calls fail and that
  // tree stays.
  if (depth >= kMaxDepth) return;
  int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return;
  for (const std::string& child : entries(sub)) remove_at(sub, child, depth + 1);
  close(sub);
  unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

// The pid of a "<pid>-<anything>" name, or 0.
pid_t owner_pid(const std::string& name) {
  std::size_t dash = name.find('-');
  // At most nine digits before the dash, so the value strtol reads fits a pid_t.
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  for (std::size_t i = 0; i < dash; ++i)
    if (name[i] < '0' || name[i] > '9') return 0;
  return static_cast<pid_t>(std::strtol(name.substr(0, dash).c_str(), nullptr, 10));
}

bool gone(pid_t pid) {
  if (pid == getpid()) return true;
  // Only ESRCH counts as gone; EPERM means a living process of another user, whose folder is kept.
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void remove_dead_parts(const std::string& root) {
  int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  struct stat st;
  if (fstat(dir, &st) == 0 && st.st_uid == geteuid()) {
    for (const std::string& name : entries(dir)) {
      pid_t pid = owner_pid(name);
      if (pid > 0 && gone(pid)) remove_at(dir, name, 0);
    }
  }
  close(dir);
}

}  // namespace kelvara::docs
