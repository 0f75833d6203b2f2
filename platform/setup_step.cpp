/*
 * Runs the one-time application setup once the event loop starts. schedule_setup queues run_setup
 * at high priority with the launch paths. run_setup starts the media server, begins following the
 * desktop theme, and creates the window labelled "main". It then installs crash reporting, ties
 * report capture to the exit hooks, hands the launch paths to the app and registers the updater
 * and process plugins. A failed media server or main window ends the process.
 */
#include "platform/setup_step.h"

#include "reports/capture.h"
#include "reports/crash.h"
#include "core/fatal.h"
#include "platform/media_server.h"
#include "platform/shell.h"

namespace kelvara::platform {

namespace {

// "main" from the configuration; none configured means no window.
bool create_main_window(std::string* error) {
  auto& shell = Shell::get();
  // Only the first configuration labelled "main" is used; other windows are not created here.
  for (const WindowConfig& config : shell.context().config.windows) {
    if (config.label != "main") continue;
    WindowRequest request;
    request.config = config;
    return shell.create_window(request, error) != nullptr;
  }
  return true;
}

gboolean run_setup(gpointer data) {
  auto* paths = static_cast<std::vector<std::string>*>(data);
  auto& shell = Shell::get();
  std::string error;
  if (!start_media_server(&error)) fatal("Failed to setup app: " + error);
  theme_follow_desktop();  // before the first page paints
  // A create_window failure sets the error, and setup stops fatally.
  if (!create_main_window(&error)) fatal("Failed to setup app: " + error);
  crash::install(shell.context().config.version);
  // Captures are drained before exit and resumed if a restart fails.
  shell.add_exit_hook(reports::drain_captures, reports::resume_captures);
  shell.app().opened.append(*paths, shell);
  register_updater_plugin(shell.plugins());
  register_process_plugin(shell.plugins());
  return G_SOURCE_REMOVE;
}

}  // namespace

void schedule_setup(std::vector<std::string> launch_paths) {
  // The heap vector of paths is deleted by the destroy notify after the single run.
  g_idle_add_full(G_PRIORITY_HIGH, run_setup, new std::vector<std::string>(std::move(launch_paths)),
                  [](gpointer p) { delete static_cast<std::vector<std::string>*>(p); });
}

}  // namespace kelvara::platform
