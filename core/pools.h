// The program's worker pools: the runtime (one named thread per processor,
// "kelvara-rt-N") and the bounded blocking pool (at most 16, "kelvara-io-N").
// Exceptions escaping a task take the fatal path.
#pragma once
#include <functional>
#include <memory>

namespace kelvara {

// Runs first on each new worker thread (crash capture's signal stack).
using ThreadStart = void (*)();

class Pool {
 public:
  Pool(const char* name_prefix, unsigned threads, ThreadStart on_start = nullptr);
  ~Pool();  // never joins running tasks at process exit; see stop()
  void post(std::function<void()> task);
  void stop();  // stop taking tasks; queued ones are dropped
  // No queued task starts until resume(); posts are still queued.
  void hold();
  void resume();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

struct Pools {
  Pool runtime;
  Pool blocking;
  explicit Pools(ThreadStart on_start = nullptr);
  void stop();
  void hold();
  void resume();
};

}  // namespace kelvara
