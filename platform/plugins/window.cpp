// plugin:window — acts on the calling window.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdlib>
#include <cstring>

#include "platform/gowned.h"
#include "core/keep_above.h"
#include "platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

// This is a flag stored on the GtkWindow by set_always_on_top. is_always_on_top reads it, so it
// reports what was last requested, not the window manager's view.
constexpr const char* kAboveKey = "kelvara-keep-above";

using WindowBody = void (*)(const Call&, const Reply&, ShellWindow&);

// Every window command goes through this wrapper. It finds the calling window first, and the body
// runs only when calling_window yields one; in the other case nothing here answers the reply.
void add(PluginRegistry& registry, const char* command, WindowBody body) {
  registry.add(std::string("plugin:window|") + command,
               [body](App&, const Call& call, const Reply& reply, const Grant*) {
                 if (ShellWindow* window = calling_window(call, reply)) body(call, reply, *window);
               });
}

// A window that is not yet realized has no GdkWindow, so this returns an empty state and the
// fullscreen and minimized getters answer false.
GdkWindowState gdk_state(ShellWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  return gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// GTK's integer scale factor, e.g. 2 on a doubled display; the size and position replies multiply
// by it.
int scale(ShellWindow& w) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
}

// Logical sizes become physical pixels: 800 by 600 at factor 2 gives width 1600 and height 1200.
Json size_json(int width, int height, int factor) {
  return Json{{"width", width * factor}, {"height", height * factor}};
}

Json position_json(int x, int y, int factor) {
  return Json{{"x", x * factor}, {"y", y * factor}};
}

// Returns the default seat's pointer, or null when the display has no seat.
GdkDevice* pointer_of(ShellWindow& w) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w.window)));
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

// Dark counts as in use when any of three hold: the app-level prefer-dark setting; a theme name
// containing "dark" in any case (e.g. "Adwaita-Dark" lowers to "adwaita-dark"); or a GTK_THEME
// variable with the ":dark" variant.
bool dark_in_use() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  // This wrapper frees the string that g_object_get handed out.
  GOwned<gchar> theme(theme_name);
  bool dark = prefer_dark;
  if (theme) {
    GOwned<gchar> lower(g_ascii_strdown(theme.get(), -1));
    dark = dark || std::strstr(lower.get(), "dark") != nullptr;
  }
  const char* env = std::getenv("GTK_THEME");
  return dark || (env != nullptr && std::strstr(env, ":dark") != nullptr);
}

// Setters.

void set_title(const Call& call, const Reply& reply, ShellWindow& w) {
  const auto value = arg_string(call, "value", reply);
  if (!value) return;
  gtk_window_set_title(w.window, value->c_str());
  reply.resolve(nullptr);
}

void set_focus(const Call&, const Reply& reply, ShellWindow& w) {
  // The request uses the time of the event being handled, so the focus request carries a real
  // timestamp when there is one.
  gtk_window_present_with_time(w.window, gtk_get_current_event_time());
  reply.resolve(nullptr);
}

// Only the fields this display type can answer are filled: wayland from the display class, and
// above_hint only on X11, where it records whether the window manager supports
// _NET_WM_STATE_ABOVE.
DisplayFacts display_facts(ShellWindow& w) {
  DisplayFacts facts;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
#ifdef GDK_WINDOWING_WAYLAND
  facts.wayland = GDK_IS_WAYLAND_DISPLAY(display);
#endif
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(w.window));
    facts.above_hint = gdk_x11_screen_supports_net_wm_hint(
        screen, gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE"));
  }
#endif
  return facts;
}

void set_always_on_top(const Call& call, const Reply& reply, ShellWindow& w) {
  const auto value = arg_bool(call, "value", reply);
  if (!value) return;
  // keep_above_refusal weighs the display facts against the requested value. On a refusal the call
  // is rejected, and the window and the stored flag are left as they were.
  if (auto refusal = keep_above_refusal(display_facts(w), *value)) {
    reply.reject(*refusal);
    return;
  }
  gtk_window_set_keep_above(w.window, *value);
  // The pointer stores 1 or 0; 0 is null, which is_always_on_top reads as false.
  g_object_set_data(G_OBJECT(w.window), kAboveKey, GINT_TO_POINTER(*value ? 1 : 0));
  reply.resolve(nullptr);
}

// The answer goes first; the window closes on a later turn, so no reply is
// left waiting on a view that is gone.
void close_window(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(nullptr);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        // The window is looked up again by label on the idle turn. If it was removed in between,
        // nothing is closed. The heap copy of the label is freed by the destroy notify in either
        // case.
        if (ShellWindow* window = Shell::get().find(*static_cast<std::string*>(data)))
          gtk_window_close(window->window);
        return G_SOURCE_REMOVE;
      },
      new std::string(w.label), [](gpointer data) { delete static_cast<std::string*>(data); });
}

void toggle_maximize(const Call&, const Reply& reply, ShellWindow& w) {
  // A maximized window is restored. An unmaximized one is maximized only when resizable; otherwise
  // the call changes nothing but still resolves.
  if (gtk_window_is_maximized(w.window)) {
    gtk_window_unmaximize(w.window);
  } else if (gtk_window_get_resizable(w.window)) {
    gtk_window_maximize(w.window);
  }
  reply.resolve(nullptr);
}

// The theme is process-wide through theme_set, so the calling window is not used.
void set_theme(const Call& call, const Reply& reply, ShellWindow&) {
  const auto value = arg_json(call, "value", reply);
  if (!value) return;
  // A null value goes back to following the desktop; "dark" and "light" fix the choice; any other
  // value is rejected with the accepted forms listed.
  if (value->is_null()) {
    theme_set(std::nullopt);
  } else if (*value == "dark") {
    theme_set(true);
  } else if (*value == "light") {
    theme_set(false);
  } else {
    reject_value(call, "value", reply, "\"light\", \"dark\" or null");
    return;
  }
  reply.resolve(nullptr);
}

// The message comes after the press: a move begun once the button is up
// can leave the window manager holding the window.
void start_dragging(const Call&, const Reply& reply, ShellWindow& w) {
  GdkDevice* pointer = pointer_of(w);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  // With no pointer device or no realized window, the call resolves without starting a move.
  if (pointer == nullptr || gdk == nullptr) {
    reply.resolve(nullptr);
    return;
  }
  GdkModifierType mask = GdkModifierType(0);
  gdk_device_get_state(pointer, gdk, nullptr, &mask);
  // A move starts only while button 1 is still held, using the pointer's root coordinates as the
  // grab point.
  if ((mask & GDK_BUTTON1_MASK) != 0) {
    int x_root = 0, y_root = 0;
    gdk_device_get_position(pointer, nullptr, &x_root, &y_root);
    gtk_window_begin_move_drag(w.window, 1, x_root, y_root, GDK_CURRENT_TIME);
  }
  reply.resolve(nullptr);
}

// Getters.

void title(const Call&, const Reply& reply, ShellWindow& w) {
  const char* text = gtk_window_get_title(w.window);
  // An untitled window answers with an empty string.
  reply.resolve(text != nullptr ? text : "");
}

void is_maximized(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_window_is_maximized(w.window)));
}

void is_focused(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_window_is_active(w.window)));
}

void is_visible(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_widget_get_visible(GTK_WIDGET(w.window))));
}

void is_always_on_top(const Call&, const Reply& reply, ShellWindow& w) {
  // The flag is never set until set_always_on_top succeeds, so a fresh window answers false.
  reply.resolve(g_object_get_data(G_OBJECT(w.window), kAboveKey) != nullptr);
}

void is_fullscreen(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve((gdk_state(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
}

void is_minimized(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve((gdk_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0);
}

void is_decorated(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_window_get_decorated(w.window)));
}

void is_resizable(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_window_get_resizable(w.window)));
}

void is_maximizable(const Call&, const Reply& reply, ShellWindow& w) {
  // Maximizable mirrors resizable, matching the check toggle_maximize makes before maximizing.
  reply.resolve(bool(gtk_window_get_resizable(w.window)));
}

void is_minimizable(const Call&, const Reply& reply, ShellWindow&) {
  // The answer is always true, whatever the window's state.
  reply.resolve(true);
}

void is_closable(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_window_get_deletable(w.window)));
}

void is_enabled(const Call&, const Reply& reply, ShellWindow& w) {
  reply.resolve(bool(gtk_widget_get_sensitive(GTK_WIDGET(w.window))));
}

void scale_factor(const Call&, const Reply& reply, ShellWindow& w) {
  // The integer factor is sent as a number of type double.
  reply.resolve(double(scale(w)));
}

void theme(const Call&, const Reply& reply, ShellWindow&) {
  // The answer reflects the global settings and environment, so every window gets the same answer.
  reply.resolve(dark_in_use() ? "dark" : "light");
}

// Sizes and positions in physical pixels.

void inner_size(const Call&, const Reply& reply, ShellWindow& w) {
  int width = 0, height = 0;
  // gtk_window_get_size gives logical pixels, which are scaled to physical ones.
  gtk_window_get_size(w.window, &width, &height);
  reply.resolve(size_json(width, height, scale(w)));
}

void outer_size(const Call&, const Reply& reply, ShellWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  // An unrealized window has no frame, so the answer falls back to its inner size; an empty call
  // is passed because inner_size reads no arguments.
  if (gdk == nullptr) return inner_size({}, reply, w);
  GdkRectangle frame{};
  // Frame extents include the window manager's decorations, so this is larger than the inner size
  // when the window is decorated.
  gdk_window_get_frame_extents(gdk, &frame);
  reply.resolve(size_json(frame.width, frame.height, scale(w)));
}

void inner_position(const Call&, const Reply& reply, ShellWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  int x = 0, y = 0;
  // The origin is the client area's top-left corner in root coordinates; an unrealized window
  // answers 0,0.
  if (gdk != nullptr) gdk_window_get_origin(gdk, &x, &y);
  reply.resolve(position_json(x, y, scale(w)));
}

void outer_position(const Call&, const Reply& reply, ShellWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  GdkRectangle frame{};
  // Without a GdkWindow the zeroed frame is used, giving 0,0.
  if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
  reply.resolve(position_json(frame.x, frame.y, scale(w)));
}

void cursor_position(const Call&, const Reply& reply, ShellWindow& w) {
  int x = 0, y = 0;
  // The pointer's position is in screen coordinates, or 0,0 when there is no pointer.
  if (GdkDevice* pointer = pointer_of(w)) gdk_device_get_position(pointer, nullptr, &x, &y);
  reply.resolve(position_json(x, y, scale(w)));
}

void get_all_windows(const Call&, const Reply& reply, ShellWindow&) {
  Json labels = Json::array();
  // The reply lists the labels of every registered window; the calling window is needed only to
  // pass the wrapper's check.
  for (ShellWindow* window : Shell::get().windows()) labels.push_back(window->label);
  reply.resolve(labels);
}

}  // namespace

void register_window_plugin(PluginRegistry& registry) {
  // Each name gets the "plugin:window|" prefix in add, e.g. "plugin:window|set_title".
  add(registry, "set_title", set_title);
  add(registry, "set_focus", set_focus);
  add(registry, "set_always_on_top", set_always_on_top);
  add(registry, "close", close_window);
  add(registry, "internal_toggle_maximize", toggle_maximize);
  add(registry, "set_theme", set_theme);
  add(registry, "start_dragging", start_dragging);

  add(registry, "title", title);
  add(registry, "is_maximized", is_maximized);
  add(registry, "is_focused", is_focused);
  add(registry, "is_visible", is_visible);
  add(registry, "is_always_on_top", is_always_on_top);
  add(registry, "is_fullscreen", is_fullscreen);
  add(registry, "is_minimized", is_minimized);
  add(registry, "is_decorated", is_decorated);
  add(registry, "is_resizable", is_resizable);
  add(registry, "is_maximizable", is_maximizable);
  add(registry, "is_minimizable", is_minimizable);
  add(registry, "is_closable", is_closable);
  add(registry, "is_enabled", is_enabled);
  add(registry, "scale_factor", scale_factor);
  add(registry, "theme", theme);
  add(registry, "inner_size", inner_size);
  add(registry, "outer_size", outer_size);
  add(registry, "inner_position", inner_position);
  add(registry, "outer_position", outer_position);
  add(registry, "cursor_position", cursor_position);
  add(registry, "get_all_windows", get_all_windows);
}

}  // namespace kelvara::platform
