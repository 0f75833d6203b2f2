// plugin:opener — addresses and documents in their default applications,
// files shown in the file manager.
#include <gtk/gtk.h>

#include <array>
#include <memory>

#include "core/bundle.h"
#include "core/open_path_check.h"
#include "platform/gowned.h"
#include "platform/plugins/plugin_args.h"
#include "core/url_normalise.h"

namespace kelvara::platform {

namespace {

// Children must not see the automation switch nor the variables a bundle
// sets for the program's own libraries.
constexpr std::array kUnsetForChildren = {
    "KELVARA_AUTOMATION",
    "GDK_PIXBUF_MODULE_FILE",
    "GIO_MODULE_DIR",
    "GIO_EXTRA_MODULES",
    "GST_PLUGIN_PATH",
    "GST_PLUGIN_PATH_1_0",
    "GST_PLUGIN_SYSTEM_PATH",
    "GST_PLUGIN_SYSTEM_PATH_1_0",
    "GST_PLUGIN_SCANNER",
    "GST_PLUGIN_SCANNER_1_0",
    "GTK_PATH",
    "GTK_EXE_PREFIX",
    "GTK_DATA_PREFIX",
    "GTK_IM_MODULE_FILE",
    "GSETTINGS_SCHEMA_DIR",
    "LD_LIBRARY_PATH",
    "PYTHONHOME",
    "PYTHONPATH",
    "PERLLIB",
    "PERL5LIB",
    "WEBKIT_EXEC_PATH",
    "WEBKIT_INJECTED_BUNDLE_PATH",
};

// Limit for the file manager's ShowItems call over D-Bus, after which the reveal falls back to
// opening the folder.
constexpr int kFileManagerTimeoutMs = 5000;

// Uses the display's launch context when GDK has a display and a plain one otherwise; both
// variable lists are unset only in the environment given to launched children.
GOwned<GAppLaunchContext> launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  GOwned<GAppLaunchContext> context(
      display != nullptr ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                         : g_app_launch_context_new());
  for (const char* name : kBundleVariables) g_app_launch_context_unsetenv(context.get(), name);
  for (const char* name : kUnsetForChildren) g_app_launch_context_unsetenv(context.get(), name);
  return context;
}

// Launches the default application of `uri`; `done` gets nullptr or the error.
void launch_default(const std::string& uri, std::function<void(const GError*)> done) {
  GOwned<GAppLaunchContext> context = launch_context();
  // The callback moves to the heap to outlive this call; the completion wraps it in a unique_ptr,
  // so it is deleted after running once.
  auto* callback = new std::function<void(const GError*)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context.get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(const GError*)>> callback(
            static_cast<std::function<void(const GError*)>*>(data));
        // error stays null on success, so done receives nullptr exactly when the launch worked.
        GOwned<GError> error;
        g_app_info_launch_default_for_uri_finish(result, out(error));
        (*callback)(error.get());
      },
      callback);
}

void answer_launch(const Reply& reply, const GError* error) {
  if (error != nullptr) {
    reply.reject(error->message);
  } else {
    reply.resolve(nullptr);
  }
}

// On failure, for example for a relative path, answers an empty string and puts the conversion's
// message in error; a successful file URI is never empty, so callers test emptiness.
std::string file_uri(const std::string& path, std::string* error) {
  GOwned<GError> failure;
  GOwned<gchar> uri(g_filename_to_uri(path.c_str(), nullptr, out(failure)));
  if (!uri) {
    *error = failure->message;
    return {};
  }
  return uri.get();
}

void open_url(App& app, const Call& call, const Reply& reply, const Grant*) {
  const auto url = arg_string(call, "url", reply);
  if (!url) return;
  // The permission is checked on the normalised form, which is also what gets launched; a
  // rejection quotes the address as given.
  const auto normal = normalise_url(*url);
  if (!normal || !opener_url_allowed(app.context.permissions, *normal)) {
    reply.reject("Not allowed to open the address " + *url + ".");
    return;
  }
  launch_default(*normal, [reply](const GError* error) { answer_launch(reply, error); });
}

// Without a grant nothing is in scope; otherwise the first matching pattern admits the path.
bool in_path_scope(const Grant* grant, const std::string& path) {
  if (grant == nullptr) return false;
  for (const std::string& pattern : grant->path_scope) {
    if (path_scope_match(pattern, path)) return true;
  }
  return false;
}

void open_path(App& app, const Call& call, const Reply& reply, const Grant* grant) {
  const auto path = arg_string(call, "path", reply);
  if (!path) return;
  if (!in_path_scope(grant, *path)) {
    reply.reject("Not allowed to open the path " + *path + ".");
    return;
  }
  // The check reads the file: keep it off the main thread.
  Host& host = app.host;
  // host is captured by reference and reply by value. The check's result goes back to the main
  // thread, where the URI is built from the resolved real path, not the argument.
  app.pools.blocking.post([&host, reply, path = *path] {
    OpenPathCheck check = check_open_path(path);
    host.post_main([reply, check = std::move(check)] {
      if (!check.allowed) {
        reply.reject(check.error);
        return;
      }
      std::string error;
      const std::string uri = file_uri(check.real_path, &error);
      if (uri.empty()) {
        reply.reject(error);
        return;
      }
      launch_default(uri, [reply](const GError* failure) { answer_launch(reply, failure); });
    });
  });
}

// Carried through the asynchronous reveal steps; each callback takes ownership through a
// unique_ptr.
struct Reveal {
  Reply reply;
  std::string path;
  std::string uri;
};

// Fallback when the file manager cannot be asked: opens the containing folder in its default
// application, so the item itself is not selected.
void open_parent_folder(std::unique_ptr<Reveal> reveal) {
  GOwned<gchar> folder(g_path_get_dirname(reveal->path.c_str()));
  std::string error;
  const std::string uri = file_uri(folder.get(), &error);
  if (uri.empty()) {
    reveal->reply.reject(error);
    return;
  }
  launch_default(uri,
                 [reply = reveal->reply](const GError* failure) { answer_launch(reply, failure); });
}

// Any D-Bus failure, including no answer within the timeout, falls back to opening the parent
// folder.
void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GOwned<GError> error;
  GOwned<GVariant> answer(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
  if (answer) {
    reveal->reply.resolve(nullptr);
    return;
  }
  open_parent_folder(std::move(reveal));
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GOwned<GError> error;
  GOwned<GDBusConnection> bus(g_bus_get_finish(result, out(error)));
  if (!bus) {
    open_parent_folder(std::move(reveal));
    return;
  }
  // "(^ass)" builds a string array from this null-terminated list plus an empty startup id;
  // release hands reveal to on_show_items.
  const char* uris[] = {reveal->uri.c_str(), nullptr};
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kFileManagerTimeoutMs, nullptr, on_show_items, reveal.release());
}

void reveal_item_in_dir(App&, const Call& call, const Reply& reply, const Grant*) {
  const auto path = arg_string(call, "path", reply);
  if (!path) return;
  std::string error;
  // The URI is built before any bus work, so a path that cannot be converted is rejected at once.
  const std::string uri = file_uri(*path, &error);
  if (uri.empty()) {
    reply.reject(error);
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, new Reveal{reply, *path, uri});
}

}  // namespace

void register_opener_plugin(PluginRegistry& registry) {
  registry.add("plugin:opener|open_url", open_url);
  registry.add("plugin:opener|open_path", open_path);
  registry.add("plugin:opener|reveal_item_in_dir", reveal_item_in_dir);
}

}  // namespace kelvara::platform
