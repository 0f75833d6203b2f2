// The windowing layer's one object: web context, windows by label, events,
// the main-thread poster and the plugin registry.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "core/dispatch.h"
#include "core/event_delivery.h"

namespace kelvara::platform {

struct ShellWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string token;  // the view's command token
};

struct ShellState;

struct WindowRequest {
  WindowConfig config;      // label, url (page-relative), title, sizes
  std::optional<int> x, y;  // position when given
  bool focus = true;
};

class Shell final : public Host {
 public:
  static Shell& get();

  App& app();
  const ApplicationContext& context() const;
  PluginRegistry& plugins();
  WebKitWebContext* web_context();

  // Main thread. Fails with a message on an empty, duplicate or malformed
  // label or a url that is not page-relative.
  ShellWindow* create_window(const WindowRequest& request, std::string* error);
  ShellWindow* find(std::string_view label);
  ShellWindow* find_by_view(WebKitWebView* view);
  std::vector<ShellWindow*> windows();

  // Host
  void post_main(std::function<void()> task) override;
  void emit(std::string_view event, const Json& payload) override;
  void request_quit(int status) override;

  // Delivers to one window; `done` learns whether it exists, whether the
  // page's delivery failed and how many listeners ran.
  void emit_to(std::string_view label, std::string_view event, const Json& payload,
               std::function<void(const Delivery&)> done);

  // Any thread: posts `message` to the channel `id` of one window's page;
  // dropped quietly when the window or its page is gone.
  void send_channel(std::string label, double id, Json message);

  // The loopback media responder.
  std::string media_origin() const;  // "http://127.0.0.1:<port>"
  int media_port() const;
  const std::string& media_token() const;

  // Run before the process ends or restarts (bounded). `undo` brings its
  // part back after a restart that failed.
  void add_exit_hook(std::function<void()> hook, std::function<void()> undo = {});
  void run_exit_hooks();
  void undo_exit_hooks();
  // Ends the process now with the status, after the exit hooks.
  [[noreturn]] void exit_now(int status);

  bool automation() const;
  // The status the event loop ended with.
  int exit_status() const;
  bool on_main_thread() const;

 private:
  // Only the shell's own members reach its state.
  ShellState& state() const;
};

// Builds the shell's state and the web context. Main thread, after gtk_init.
void shell_init(ApplicationContext context, bool automation, ThreadStart on_worker_start);

// Each plugin registers its "plugin:<name>|<command>" handlers.
void register_window_plugin(PluginRegistry& registry);
void register_webview_plugin(PluginRegistry& registry);
void register_event_plugin(PluginRegistry& registry);
void register_dialog_plugin(PluginRegistry& registry);
void register_opener_plugin(PluginRegistry& registry);
void register_clipboard_plugin(PluginRegistry& registry);
void register_app_plugin(PluginRegistry& registry);
void register_process_plugin(PluginRegistry& registry);
void register_updater_plugin(PluginRegistry& registry);

// Drag and drop with paths on one view (emits "drag-drop" to its window).
void attach_drag_drop(ShellWindow& window);

// Follows the desktop's colour scheme for set_theme(null).
void theme_follow_desktop();
void theme_set(std::optional<bool> dark);  // nullopt: follow the desktop

}  // namespace kelvara::platform
