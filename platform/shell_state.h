// The shell's state behind the Shell facade: one instance for the process,
// reached only from Shell's own members.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell.h"
#include "core/window_registry.h"

namespace kelvara::platform {

struct ShellState {
  ApplicationContext context;
  Pools pools;
  App app;
  PluginRegistry plugins;
  WebKitWebContext* web_context = nullptr;
  WindowRegistry<ShellWindow> windows;
  bool automation = false;
  bool quitting = false;
  int exit_status = 0;
  std::thread::id main_thread;
  std::mutex hooks_mutex;
  std::vector<std::function<void()>> exit_hooks;
  std::vector<std::function<void()>> exit_hook_undos;

  ShellState(ApplicationContext c, Host& host, ThreadStart on_start)
      : context(std::move(c)), pools(on_start), app(context, host, pools) {}
};

}  // namespace kelvara::platform
