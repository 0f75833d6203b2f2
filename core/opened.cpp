/*
 * Queues launch paths under a mutex until the page takes them, emitting "files-opened" after each
 * append that is not empty.
 */
#include "core/opened.h"

#include "core/host.h"

namespace kelvara {

void Opened::append(const std::vector<std::string>& paths, Host& host) {
  if (paths.empty()) return;
  {
    std::lock_guard lock(mutex_);
    paths_.insert(paths_.end(), paths.begin(), paths.end());
  }
  host.emit("files-opened", Json(nullptr));
}

std::vector<std::string> Opened::take() {
  std::vector<std::string> out;
  std::lock_guard lock(mutex_);
  out.swap(paths_);
  return out;
}

}  // namespace kelvara
