/*
 * Implements the Shell facade over a process-wide ShellState held in g_state. shell_init must come
 * first. It builds that state, records the main thread, creates the web context with both schemes,
 * and optionally enables automation. It also quits the GTK loop with status 0 when the last window
 * is gone. Each accessor goes through state(), which is fatal before init. post_main boxes a task
 * and queues it on the default main context.
 */
#include "platform/shell.h"

#include "core/fatal.h"
#include "platform/automation.h"
#include "platform/media_server.h"
#include "platform/schemes.h"
#include "platform/shell_state.h"
#include "platform/web_context.h"

namespace kelvara::platform {

namespace {
std::unique_ptr<ShellState> g_state;

struct Task {
  std::function<void()> run;
};

gboolean run_task(gpointer data) {
  static_cast<Task*>(data)->run();
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) {
  delete static_cast<Task*>(data);
}
}  // namespace

void shell_init(ApplicationContext context, bool automation, ThreadStart on_worker_start) {
  // The state gets Shell::get() as its Host, so the App reaches back to this facade.
  g_state = std::make_unique<ShellState>(std::move(context), Shell::get(), on_worker_start);
  g_state->main_thread = std::this_thread::get_id();
  g_state->automation = automation;
  g_state->web_context = create_web_context();
  register_page_scheme(g_state->web_context);
  register_asset_scheme(g_state->web_context);
  if (automation) enable_automation(g_state->web_context);
  // The process ends with its last window, unless a quit is already under way.
  g_state->windows.set_on_empty([] {
    // When a quit is already under way, its own exit status stands.
    if (g_state->quitting) return;
    g_state->exit_status = 0;
    gtk_main_quit();
  });
}

Shell& Shell::get() {
  static Shell shell;
  return shell;
}

ShellState& Shell::state() const {
  // Any use before shell_init ends the process with this message.
  if (!g_state) fatal("the shell is used before it was set up");
  return *g_state;
}

bool Shell::on_main_thread() const {
  // Before init there is no main thread, so this answers false.
  return g_state && std::this_thread::get_id() == g_state->main_thread;
}

App& Shell::app() {
  return state().app;
}
const ApplicationContext& Shell::context() const {
  return state().context;
}
PluginRegistry& Shell::plugins() {
  return state().plugins;
}
WebKitWebContext* Shell::web_context() {
  return state().web_context;
}
bool Shell::automation() const {
  return state().automation;
}
int Shell::exit_status() const {
  return state().exit_status;
}

ShellWindow* Shell::find(std::string_view label) {
  return state().windows.find(label);
}

ShellWindow* Shell::find_by_view(WebKitWebView* view) {
  if (!view) return nullptr;
  // Finding a window by view is a linear scan; a null view matches nothing.
  for (ShellWindow* window : state().windows.all())
    if (window->view == view) return window;
  return nullptr;
}

std::vector<ShellWindow*> Shell::windows() {
  return state().windows.all();
}

void Shell::post_main(std::function<void()> task) {
  // The boxed task is freed by drop_task once its source is removed.
  auto* boxed = new Task{std::move(task)};
  if (on_main_thread()) {
    // Never inline: a task posted from the main thread runs on a later turn.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, boxed, drop_task);
  } else {
    // From another thread, the task is handed to the default main context and runs on the main
    // loop.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, boxed, drop_task);
  }
}

std::string Shell::media_origin() const {
  return "http://127.0.0.1:" + std::to_string(media_server_port());
}
int Shell::media_port() const {
  return media_server_port();
}
const std::string& Shell::media_token() const {
  return media_server_token();
}

}  // namespace kelvara::platform
