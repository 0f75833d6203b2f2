// plugin:clipboard-manager — text to the desktop clipboard.
#include <gtk/gtk.h>

#include "platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

void write_text(App&, const Call& call, const Reply& reply, const Grant*) {
  const auto text = arg_string(call, "text", reply);
  if (!text) return;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text->data(), static_cast<gint>(text->size()));
  reply.resolve(nullptr);
}

}  // namespace

void register_clipboard_plugin(PluginRegistry& registry) {
  // The text is handed to the clipboard manager on the exit path (and before
  // a restart), on the main thread: exit hooks run on a thread of their own.
  registry.add("plugin:clipboard-manager|write_text", write_text);
}

}  // namespace kelvara::platform
