// What the core needs from the windowing layer. The GTK layer implements it;
// tests use fakes.
#pragma once
#include <functional>
#include <string_view>

#include "base/json.h"

namespace kelvara {

class Host {
 public:
  virtual ~Host() = default;
  // Runs the task on the main thread later (never inline).
  virtual void post_main(std::function<void()> task) = 0;
  // Sends an event to every window's page. Main thread only.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Asks the event loop to end with the given status. Main thread only.
  virtual void request_quit(int status) = 0;
};

}  // namespace kelvara
