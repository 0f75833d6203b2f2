/*
 * Turns on WebKit automation for a driver and answers its sessions. take_automation_request reads
 * the environment switch once and removes it, and enable_automation then allows automation on the
 * context. Each session gets the program's application info and a "create-web-view" handler that
 * gives the driver the existing "main" window's view at most once per process. A view hooked by
 * automate_view destroys its own window when it is closed.
 */
#include "platform/automation.h"

#include <cstdlib>
#include <cstring>

#include "platform/gowned.h"

namespace kelvara::platform {

namespace {

// Process-wide and never reset, so only the first "create-web-view" request in the process gets
// the main view.
bool g_main_view_handed_out = false;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  // Later requests, or a missing main window or view, get null, which gives the driver no view.
  if (g_main_view_handed_out) return nullptr;
  ShellWindow* main = Shell::get().find("main");
  if (!main || !main->view) return nullptr;
  g_main_view_handed_out = true;
  return main->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  GOwned<WebKitApplicationInfo> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "kelvara");
  webkit_application_info_set_version(info.get(), 0, 2, 1);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

void on_view_close(WebKitWebView* view, gpointer) {
  // A view the shell does not know is ignored.
  if (ShellWindow* window = Shell::get().find_by_view(view))
    gtk_widget_destroy(GTK_WIDGET(window->window));
}

}  // namespace

bool take_automation_request() {
  const char* value = std::getenv("KELVARA_AUTOMATION");
  const bool on = value && std::strcmp(value, "1") == 0;
  // Removed whatever its value, so child processes never see it.
  g_unsetenv("KELVARA_AUTOMATION");
  return on;
}

void enable_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  g_printerr("Automation is on: any local process can drive this program.\n");
}

void automate_view(ShellWindow& window) {
  g_signal_connect(window.view, "close", G_CALLBACK(on_view_close), nullptr);
}

}  // namespace kelvara::platform
