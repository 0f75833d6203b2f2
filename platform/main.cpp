// Process entry and composition root: the command folders and plug-ins are
// put together here; start-up, the event loop, and the exit.
#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "defaults/defaults.h"
#include "docs/docs.h"
#include "notices/notices.h"
#include "reports/crash.h"
#include "reports/reports.h"
#include "core/app_context.h"
#include "core/asset_index.h"
#include "core/commands.h"
#include "core/fatal.h"
#include "platform/automation.h"
#include "platform/setup_step.h"
#include "platform/shell.h"
#include "platform/trace.h"
#include "core/process_start.h"

namespace {

// 8 MiB in bytes (8 × 1024 × 1024).
constexpr std::size_t kContextStack = 8388608;

// Builds the context in place in the caller's optional, which the caller reads only after joining.
void* build_context(void* out) {
  pthread_setname_np(pthread_self(), "app-context");
  auto* context = static_cast<std::optional<kelvara::ApplicationContext>*>(out);
  context->emplace(
      kelvara::build_application_context(kelvara::AssetIndex(kelvara::compiled_asset_tables())));
  return nullptr;
}

// The generated constructor runs on a thread with an 8 MiB stack.
kelvara::ApplicationContext application_context() {
  std::optional<kelvara::ApplicationContext> context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A failure to set the stack size or to start the thread ends the process through fatal.
  if (int err = pthread_attr_setstacksize(&attr, kContextStack); err != 0)
    kelvara::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
  pthread_t thread;
  if (int err = pthread_create(&thread, &attr, build_context, &context); err != 0)
    kelvara::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
  pthread_attr_destroy(&attr);
  // Joining makes the build synchronous. The optional stays empty only if the thread returned
  // without building.
  pthread_join(thread, nullptr);
  if (!context) kelvara::fatal("the application context was not built");
  return std::move(*context);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvara;
  using namespace kelvara::platform;
  fix_stdio();
  trace_mark("main entered");
  install_sigpipe_handler();
  install_terminate_handler();
  (void)executable_for_restart();
  const bool automation = take_automation_request();
  std::vector<std::string> dropped;
  // Lines for dropped arguments go to stderr; the kept paths wait for setup after GTK starts.
  std::vector<std::string> paths = launch_paths(argc, argv, &dropped);
  for (const std::string& line : dropped) std::fprintf(stderr, "%s\n", line.c_str());

  g_set_prgname("kelvara");
  g_set_application_name("Kelvara");
  ApplicationContext context = application_context();

  // Every argument is a candidate path: GTK gets none of them.
  if (!gtk_init_check(nullptr, nullptr)) {
    // Names the display that was tried: the first set among the GDK display argument,
    // WAYLAND_DISPLAY and DISPLAY, or "(none set)".
    std::string display;
    const char* names[] = {gdk_get_display_arg_name(), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("DISPLAY")};
    for (const char* name : names)
      if (display.empty() && name) display = name;
    fatal("Failed to start: cannot open display " +
          (display.empty() ? std::string("(none set)") : display));
  }
  gdk_set_program_class("kelvara");  // WM_CLASS "kelvara", "kelvara"
  trace_mark("GTK ready");
  // The shell takes the context, and commands and plug-ins are registered before setup is
  // scheduled and the loop runs.
  shell_init(std::move(context), automation, crash::prepare_thread);
  CommandTable& table = Shell::get().app().commands;
  commands::register_commands(table);
  docs::register_commands(table);
  reports::register_commands(table);
  defaults::register_commands(table);
  notices::register_commands(table);
  PluginRegistry& plugins = Shell::get().plugins();
  register_opener_plugin(plugins);
  register_dialog_plugin(plugins);
  register_clipboard_plugin(plugins);
  register_window_plugin(plugins);
  register_webview_plugin(plugins);
  register_event_plugin(plugins);
  register_app_plugin(plugins);

  schedule_setup(std::move(paths));
  // gtk_main returns after request_quit calls gtk_main_quit. exit_now then ends the process with
  // the stored status, so main never returns normally.
  gtk_main();
  Shell::get().exit_now(Shell::get().exit_status());
}
