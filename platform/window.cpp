// Windows: a GtkWindow holding one locked web view, kept by label.
#include <cstdlib>

#include "platform/automation.h"
#include "platform/bridge.h"
#include "platform/gowned.h"
#include "platform/page_settings_sync.h"
#include "platform/shell_state.h"
#include "platform/trace.h"
#include "platform/user_script.h"
#include "platform/view_policy.h"
#include "core/compositing.h"
#include "core/sender_check.h"
#include "core/window_request.h"

namespace kelvara::platform {

namespace {

// Decided once per process, from the machine's GL.
bool composite_with_gl() {
  // A function-local static is set up once, even when several threads arrive together. The GL
  // check and its trace line therefore happen only on the first call.
  static const bool pays = [] {
    bool on = compositing_pays(gl_facts("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE")));
    trace_mark(on ? "GL compositing on (a GPU render node)"
                  : "GL compositing off (GL would be software)");
    return on;
  }();
  return pays;
}

// Scripts go into the content manager before the view is made from it. The settings then switch
// off windows opened by script, the developer tools and back/forward gestures. Console output goes
// to stdout only under automation.
WebKitWebView* build_view(const ShellWindow& window, bool automation) {
  auto& shell = Shell::get();
  GOwned<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  install_user_scripts(manager.get(), window);

  // Floating: the window takes it when the view is added.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager",
      manager.get(), "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  trace_view(view, manager.get());
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  g_object_set(settings, "javascript-can-open-windows-automatically", FALSE,
               "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures", FALSE,
               "enable-write-console-messages-to-stdout", automation ? TRUE : FALSE, nullptr);
  // When GL compositing does not pay off on this machine, hardware acceleration is switched off
  // for this view.
  if (!composite_with_gl())
    g_object_set(settings, "hardware-acceleration-policy",
                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  return view;
}

void set_icon(GtkWindow* window) {
  const auto& icon = Shell::get().context().icon;
  // g_bytes_new_static does not copy, so the shell's icon bytes must outlive the pixbuf. The
  // pixbuf reads them as 32×32 RGBA at 8 bits with a row stride of 128 (32 × 4), so the icon must
  // hold 4096 bytes.
  GOwned<GBytes> bytes(g_bytes_new_static(icon.data(), icon.size()));
  GOwned<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 128));
  gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

// On refusal it returns null and stores the reason in *error, if error is not null.
ShellWindow* Shell::create_window(const WindowRequest& request, std::string* error) {
  const WindowConfig& config = request.config;
  auto fail = [&](std::string message) -> ShellWindow* {
    if (error) *error = std::move(message);
    return nullptr;
  };
  // label_refusal is told whether the label is already in use. A non-empty answer means the window
  // is refused.
  if (std::string refusal = label_refusal(config.label, find(config.label) != nullptr);
      !refusal.empty())
    return fail(std::move(refusal));
  const std::optional<std::string> path = page_path(config.url);
  if (!path) return fail("The address " + config.url + " is not a page of the program.");

  auto& state = this->state();
  auto owned = std::make_unique<ShellWindow>();
  ShellWindow* window = owned.get();
  window->label = config.label;
  window->token = random_token();
  window->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  window->view = build_view(*window, state.automation);
  // The window is registered under its label before the destroy handler that looks it up by that
  // label is connected.
  state.windows.add(window->label, std::move(owned));

  GtkWindow* gtk = window->window;
  gtk_window_set_title(gtk, config.title.c_str());
  gtk_window_set_default_size(gtk, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(gtk, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  set_icon(gtk);
  // A position is applied only when both coordinates are given.
  if (request.x && request.y) gtk_window_move(gtk, *request.x, *request.y);
  if (!request.focus) gtk_window_set_focus_on_map(gtk, FALSE);
  // Removes the entry only when the registered window still owns this widget. An older window's
  // destroy therefore cannot drop a newer window that reuses the label.
  auto on_destroy = [](GtkWidget* widget, gpointer data) {
    auto& state = Shell::get().state();
    const auto& label = *static_cast<const std::string*>(data);
    ShellWindow* window = state.windows.find(label);
    if (window && GTK_WIDGET(window->window) == widget) {
      drop_held_answers(label);
      state.windows.remove(label);
    }
  };
  // The connection owns a copy of the label, freed by the destroy notify. The unary + turns the
  // capture-less lambda into a plain function pointer.
  g_signal_connect_data(
      gtk, "destroy", G_CALLBACK(+on_destroy), new std::string(window->label),
      [](gpointer p, GClosure*) { delete static_cast<std::string*>(p); }, GConnectFlags(0));

  // Policy, bridge and automation are attached before the page is loaded, so the first navigation
  // already passes through them.
  lock_view(window->view);
  attach_bridge(*window);
  if (state.automation) automate_view(*window);
  if (config.drag_drop_enabled) attach_drag_drop(*window);

  gtk_container_add(GTK_CONTAINER(gtk), GTK_WIDGET(window->view));
  std::string uri = "kelvara://localhost/" + *path;
  webkit_web_view_load_uri(window->view, uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(gtk));
  trace_mark("first window shown");
  // Focus goes to the view, so key presses reach the page.
  gtk_widget_grab_focus(GTK_WIDGET(window->view));
  return window;
}

}  // namespace kelvara::platform
