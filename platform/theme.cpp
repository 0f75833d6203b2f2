// Light or dark: GTK 3 has one global dark preference, so every window
// follows it. "Follow the desktop" reads the settings portal's colour scheme
// and keeps listening; without a portal it is the value found at start.
#include <gtk/gtk.h>

#include <optional>

#include "platform/gowned.h"
#include "platform/shell.h"

namespace kelvara::platform {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
constexpr int kPortalTimeoutMs = 500;

struct ThemeState {
  bool started = false;
  bool following = true;
  bool start_dark = false;
  std::optional<bool> portal_dark;  // nullopt: no portal, or "no preference"
};

ThemeState& state() {
  static ThemeState s;
  return s;
}

void apply(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  if (bool(current) != dark)
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void apply_desktop() {
  if (state().following) apply(state().portal_dark.value_or(state().start_dark));
}

// The portal's value: 0 no preference, 1 dark, 2 light; nested in variants
// by the older Read method.
void take_portal_value(GVariant* value) {
  GOwned<GVariant> inner(g_variant_ref(value));
  while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
    inner = adopt(g_variant_get_variant(inner.get()));
  if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
    const guint32 scheme = g_variant_get_uint32(inner.get());
    state().portal_dark = scheme == 1   ? std::optional(true)
                          : scheme == 2 ? std::optional(false)
                                        : std::nullopt;
    apply_desktop();
  }
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* raw = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &raw);
  GOwned<GVariant> value(raw);
  if (g_strcmp0(ns, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0)
    take_portal_value(value.get());
}

// Read once, synchronously, before the first page paints; a portal that is
// not running is not started for it (changes still arrive when it appears).
// Null when there is no answer.
GOwned<GVariant> read_setting(GDBusConnection* bus, const char* method) {
  GOwned<GError> error;
  // The floating parameters go to the call.
  GOwned<GVariant> reply(g_dbus_connection_call_sync(
      bus, kPortal, kPortalPath, kSettings, method,
      g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, out(error)));
  if (!reply) {
    const bool unknown = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    // Portals before version 2 have only Read.
    if (unknown && g_strcmp0(method, "ReadOne") == 0) return read_setting(bus, "Read");
  }
  return reply;
}

void connect_portal() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  // Subscribe before reading so that no change falls between the two.
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPortalPath,
                                     kAppearance, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed,
                                     nullptr, nullptr);
  if (GOwned<GVariant> reply = read_setting(bus, "ReadOne")) {
    GVariant* raw = nullptr;
    g_variant_get(reply.get(), "(v)", &raw);
    GOwned<GVariant> value(raw);
    take_portal_value(value.get());
  }
  // The connection stays for the life of the process.
}

}  // namespace

void theme_follow_desktop() {
  ThemeState& s = state();
  if (s.started) return;
  s.started = true;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    s.start_dark = dark;
  }
  connect_portal();
}

void theme_set(std::optional<bool> dark) {
  theme_follow_desktop();  // keeps the start value before the first change
  ThemeState& s = state();
  s.following = !dark.has_value();
  if (dark) {
    apply(*dark);
  } else {
    apply_desktop();
  }
}

}  // namespace kelvara::platform
