// Fakes shared by the unit tests: a main-thread queue standing in for the
// windowing layer, and an App around it.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "defaults/defaults.h"
#include "docs/docs.h"
#include "notices/notices.h"
#include "reports/reports.h"
#include "core/app.h"
#include "core/commands.h"
#include "core/dispatch.h"

namespace kelvara::test {

class FakeHost : public Host {
 public:
  void post_main(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }
  void emit(std::string_view event, const Json& payload) override {
    if (on_emit) on_emit();
    events.emplace_back(std::string(event), payload);
  }
  void request_quit(int status) override { log.push_back("quit " + std::to_string(status)); }

  // Runs posted tasks on this thread until `done` holds, waiting for tasks
  // that other threads post.
  void run_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  void run_pending() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

  std::function<void()> on_emit;
  std::vector<std::pair<std::string, Json>> events;
  std::vector<std::string> log;  // answers and quit requests, in order

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

struct Answer {
  bool ok;
  std::string text;
  bool operator==(const Answer&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Answer& a) {
  return os << (a.ok ? "ok " : "rejected ") << a.text;
}

inline ApplicationContext empty_context() {
  return ApplicationContext{AppConfig{}, AssetIndex(AssetTables{}), {}, {}, {}, {}};
}

struct TestApp {
  ApplicationContext context = empty_context();
  FakeHost host;
  Pools pools;
  App app{context, host, pools};
  PluginRegistry plugins;

  TestApp() {
    commands::register_commands(app.commands);
    docs::register_commands(app.commands);
    reports::register_commands(app.commands);
    defaults::register_commands(app.commands);
    notices::register_commands(app.commands);
  }

  // Sends a call the way the bridge does and waits for its answer; the
  // caller's copy of the reply is gone before the wait.
  std::shared_ptr<std::optional<Answer>> send(Call call, bool local_page = true) {
    auto result = std::make_shared<std::optional<Answer>>();
    {
      Reply reply(call.name, host, [this, result](bool ok, const std::string& text) {
        host.log.push_back("answer " + text);
        *result = Answer{ok, text};
      });
      route_call(app, plugins, call, reply, local_page);
    }
    return result;
  }
  Answer call(Call call, bool local_page = true) {
    auto result = send(std::move(call), local_page);
    host.run_until([&] { return result->has_value(); });
    return **result;
  }
  Answer call(const std::string& name, Json args = Json::object(), std::string label = "main") {
    return call(Call{name, std::move(args), {}, std::move(label)});
  }
};

}  // namespace kelvara::test
