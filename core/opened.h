// The opened-files queue: launch paths waiting for the page.
#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace kelvara {

class Host;

class Opened {
 public:
  // Appends in order, then (after unlocking) emits "files-opened" with null.
  // An empty list does nothing.
  void append(const std::vector<std::string>& paths, Host& host);
  // The whole queue, leaving it empty.
  std::vector<std::string> take();
  std::mutex& mutex_for_tests() { return mutex_; }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace kelvara
