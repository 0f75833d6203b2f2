// Ending the process: quit requests, the bounded exit hooks, and the exit
// itself (workers are not joined; no static destructor runs under them).
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>

#include "platform/shell_state.h"

namespace kelvara::platform {

namespace {

constexpr auto kHookDeadline = std::chrono::seconds(3);

}  // namespace

void Shell::request_quit(int status) {
  auto quit_now = [](gpointer data) -> gboolean {
    auto& state = Shell::get().state();
    state.quitting = true;
    state.exit_status = GPOINTER_TO_INT(data);
    std::vector<GtkWidget*> windows;
    for (ShellWindow* window : state.windows.all()) windows.push_back(GTK_WIDGET(window->window));
    for (GtkWidget* window : windows) gtk_widget_destroy(window);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  };
  g_idle_add_full(G_PRIORITY_DEFAULT, quit_now, GINT_TO_POINTER(status), nullptr);
}

void Shell::add_exit_hook(std::function<void()> hook, std::function<void()> undo) {
  auto& state = this->state();
  std::lock_guard lock(state.hooks_mutex);
  state.exit_hooks.push_back(std::move(hook));
  if (undo) state.exit_hook_undos.push_back(std::move(undo));
}

void Shell::undo_exit_hooks() {
  auto& state = this->state();
  std::vector<std::function<void()>> undos;
  {
    std::lock_guard lock(state.hooks_mutex);
    undos = state.exit_hook_undos;
  }
  for (const auto& undo : undos) undo();
}

// The hooks stay registered: a failed restart runs them again at the exit.
void Shell::run_exit_hooks() {
  auto& state = this->state();
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(state.hooks_mutex);
    hooks = state.exit_hooks;
  }
  if (hooks.empty()) return;
  struct Progress {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
  };
  auto progress = std::make_shared<Progress>();
  // The hooks run on their own thread so a stuck one cannot hold the exit.
  std::thread([hooks = std::move(hooks), progress] {
    for (const auto& hook : hooks) hook();
    std::lock_guard lock(progress->mutex);
    progress->done = true;
    progress->done_cv.notify_all();
  }).detach();
  std::unique_lock lock(progress->mutex);
  progress->done_cv.wait_for(lock, kHookDeadline, [&] { return progress->done; });
}

void Shell::exit_now(int status) {
  state().pools.stop();
  run_exit_hooks();
  gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace kelvara::platform
