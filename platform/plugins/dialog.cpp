// plugin:dialog — file choosers and message boxes, modal to the calling
// window. Answers come from the "response" signal: a nested dialog loop
// would re-enter the command dispatcher.
#include <gtk/gtk.h>

#include "platform/gowned.h"
#include "platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

// Per-dialog state, owned by the "response" handler's connection and deleted by free_pending when
// that connection goes away; only file choosers read multiple.
struct Pending {
  Reply reply;
  bool multiple = false;
};

// Destroy notify for the connection's data, called when the handler's closure goes away with the
// dialog.
void free_pending(gpointer data, GClosure*) {
  delete static_cast<Pending*>(data);
}

// Names that are not UTF-8 cannot travel to the page and back unchanged.
Json utf8_names(GSList* names) {
  // Order is kept, and a name that fails validation is dropped, so accepting only such names
  // yields an empty array.
  Json paths = Json::array();
  for (GSList* it = names; it != nullptr; it = it->next) {
    const auto* name = static_cast<const char*>(it->data);
    if (g_utf8_validate(name, -1, nullptr)) paths.push_back(name);
  }
  return paths;
}

// Cancel, closing, or an accept with no valid name resolves null. On accept, multiple resolves the
// array of valid names and single resolves the first, e.g. ["/a", "/b"] gives ["/a", "/b"] or
// "/a".
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    Json paths = utf8_names(names);
    g_slist_free_full(names, g_free);
    if (pending->multiple) {
      if (!paths.empty()) answer = std::move(paths);
    } else if (!paths.empty()) {
      answer = paths.front();
    }
  }
  pending->reply.resolve(answer);
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);  // the reference taken at creation; frees `pending`
}

void show_chooser(ShellWindow& w, const Reply& reply, GtkFileChooserAction action, bool multiple,
                  const std::optional<std::string>& default_path) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, w.window, action, saving ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_set_transient_for(GTK_NATIVE_DIALOG(dialog), w.window);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // A directory only sets the start folder. Otherwise saving splits the path: "/home/u/out.txt"
  // opens in "/home/u" with the name "out.txt", while a relative "out.txt" sets only the name
  // because its dirname "." is not absolute. Opening a file preselects it.
  if (default_path && !default_path->empty()) {
    if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
    } else if (saving) {
      GOwned<gchar> folder(g_path_get_dirname(default_path->c_str()));
      GOwned<gchar> name(g_path_get_basename(default_path->c_str()));
      if (g_path_is_absolute(default_path->c_str()))
        gtk_file_chooser_set_current_folder(chooser, folder.get());
      gtk_file_chooser_set_current_name(chooser, name.get());
    } else {
      gtk_file_chooser_set_filename(chooser, default_path->c_str());
    }
  }
  // The Pending copies the reply and belongs to the connection, so the reply is answered only from
  // on_chooser_response.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_chooser_response),
                        new Pending{reply, multiple}, free_pending, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// True when the key is absent or null, leaving out unchanged; otherwise stores the reader's
// result, and false means the reader has already rejected the reply.
bool optional_bool(const Call& call, const char* key, const Reply& reply, bool& out) {
  if (!arg_given(call, key)) return true;
  const auto value = arg_bool(call, key, reply);
  if (value) out = *value;
  return value.has_value();
}

// Same contract as optional_bool, for strings.
bool optional_string(const Call& call, const char* key, const Reply& reply,
                     std::optional<std::string>& out) {
  if (!arg_given(call, key)) return true;
  out = arg_string(call, key, reply);
  return out.has_value();
}

// Every argument is checked before the window lookup, and each early return follows a rejection
// already sent; directory chooses a folder picker and defaults to false.
void open(App&, const Call& call, const Reply& reply, const Grant*) {
  bool multiple = false, directory = false;
  std::optional<std::string> default_path;
  if (!optional_bool(call, "multiple", reply, multiple) ||
      !optional_bool(call, "directory", reply, directory) ||
      !optional_string(call, "defaultPath", reply, default_path)) {
    return;
  }
  ShellWindow* w = calling_window(call, reply);
  if (w == nullptr) return;
  show_chooser(*w, reply,
               directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
               multiple, default_path);
}

void save(App&, const Call& call, const Reply& reply, const Grant*) {
  std::optional<std::string> default_path;
  if (!optional_string(call, "defaultPath", reply, default_path)) return;
  ShellWindow* w = calling_window(call, reply);
  if (w == nullptr) return;
  show_chooser(*w, reply, GTK_FILE_CHOOSER_ACTION_SAVE, false, default_path);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  // Only the OK response gives "Ok"; any other, such as Cancel or closing the window, gives
  // "Cancel".
  static_cast<Pending*>(data)->reply.resolve(response == GTK_RESPONSE_OK ? "Ok" : "Cancel");
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `pending` with the handler
}

void message(App& app, const Call& call, const Reply& reply, const Grant*) {
  const auto text = arg_string(call, "message", reply);
  if (!text) return;
  std::optional<std::string> buttons, title;
  if (!optional_string(call, "buttons", reply, buttons) ||
      !optional_string(call, "title", reply, title)) {
    return;
  }
  // An absent buttons argument means a single Ok button; any other string than the two accepted
  // forms is rejected.
  if (buttons && *buttons != "Ok" && *buttons != "OkCancel") {
    reject_value(call, "buttons", reply, "\"Ok\" or \"OkCancel\"");
    return;
  }
  ShellWindow* w = calling_window(call, reply);
  if (w == nullptr) return;

  // Comparing the optional with a string is false when buttons is absent, so only "OkCancel" gives
  // a question box with a Cancel button.
  const bool cancel = buttons == "OkCancel";
  GtkWidget* dialog = gtk_message_dialog_new(
      w->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text->c_str());
  // The title falls back to the configured product name.
  gtk_window_set_title(GTK_WINDOW(dialog), title.value_or(app.context.config.product_name).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                        new Pending{reply, false}, free_pending, GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace

void register_dialog_plugin(PluginRegistry& registry) {
  registry.add("plugin:dialog|open", open);
  registry.add("plugin:dialog|save", save);
  registry.add("plugin:dialog|message", message);
}

}  // namespace kelvara::platform
