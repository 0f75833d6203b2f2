/*
 * Runs posted tasks on detached, named worker threads that start on demand and share one Impl
 * through shared_ptr, so workers can outlive the Pool. post() starts a thread only when queued
 * tasks outnumber idle workers and the limit allows. Workers sleep until the pool is stopped, or
 * until the queue is not empty and not held. stop() drops queued tasks and wakes every worker,
 * which exits after its current task. hold() and resume() gate whether queued tasks start.
 */
#include "core/pools.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/fatal.h"

namespace kelvara {

// Threads start on demand up to the limit and are never joined: at process
// exit a worker may sit in blocking I/O.
struct Pool::Impl {
  std::string prefix;
  unsigned limit;
  ThreadStart on_start = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  unsigned started = 0, idle = 0;
  bool stopped = false;
  bool held = false;  // queued tasks wait; running ones finish

  // The shared_ptr copy keeps Impl alive for this thread after the Pool is destroyed.
  static void work(std::shared_ptr<Impl> self, unsigned number) {
    std::string name = self->prefix + "-" + std::to_string(number);
    // Thread names are limited to 15 characters plus the terminator; "kelvara-io-12" fits.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    if (self->on_start) self->on_start();
    std::unique_lock lock(self->mutex);
    for (;;) {
      // A worker counts as idle while it waits, so post() can tell whether a sleeping worker will
      // take the new task.
      ++self->idle;
      self->wake.wait(lock, [&] { return self->stopped || (!self->held && !self->queue.empty()); });
      --self->idle;
      if (self->stopped) return;
      std::function<void()> task = std::move(self->queue.front());
      self->queue.pop_front();
      // The task runs unlocked, so other threads can post and take tasks meanwhile.
      lock.unlock();
      try {
        task();
      } catch (const std::exception& e) {
        fatal(std::string("a task failed: ") + e.what());
      } catch (...) {
        fatal("a task failed with an exception of unknown type");
      }
      // Releasing the task before relocking runs its captures' destructors outside the pool mutex.
      task = nullptr;
      lock.lock();
    }
  }
};

Pool::Pool(const char* name_prefix, unsigned threads, ThreadStart on_start)
    : impl_(std::make_shared<Impl>()) {
  impl_->prefix = name_prefix;
  impl_->on_start = on_start;
  impl_->limit = std::max(1u, threads);
}

Pool::~Pool() {
  stop();
}

void Pool::post(std::function<void()> task) {
  std::unique_lock lock(impl_->mutex);
  if (impl_->stopped) return;
  impl_->queue.push_back(std::move(task));
  // With a limit of 16, three started workers all busy and one queued task, idle is 0 < 1, so
  // worker number 3 starts.
  if (impl_->idle < impl_->queue.size() && impl_->started < impl_->limit) {
    unsigned number = impl_->started++;
    try {
      std::thread(&Impl::work, impl_, number).detach();
    } catch (const std::system_error& e) {
      fatal(std::string("unable to start a worker thread: ") + e.what());
    }
  }
  lock.unlock();
  // notify_one runs after unlocking, so the woken worker does not block at once on the mutex.
  impl_->wake.notify_one();
}

void Pool::stop() {
  // Dropped tasks are destroyed after the mutex is released, when this function returns.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
    dropped.swap(impl_->queue);
  }
  impl_->wake.notify_all();
}

void Pool::hold() {
  std::lock_guard lock(impl_->mutex);
  impl_->held = true;
}

void Pool::resume() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->held = false;
  }
  impl_->wake.notify_all();
}

// hardware_concurrency may answer 0, and max turns that into one runtime thread.
Pools::Pools(ThreadStart on_start)
    : runtime("kelvara-rt", std::max(1u, std::thread::hardware_concurrency()), on_start),
      blocking("kelvara-io", 16, on_start) {}

void Pools::stop() {
  runtime.stop();
  blocking.stop();
}

void Pools::hold() {
  runtime.hold();
  blocking.hold();
}

void Pools::resume() {
  runtime.resume();
  blocking.resume();
}

}  // namespace kelvara
