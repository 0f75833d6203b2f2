#include "platform/page_settings_sync.h"

#include "platform/gowned.h"
#include "platform/shell.h"
#include "platform/user_script.h"

namespace kelvara::platform {

namespace {

// A null-terminated allow list, as webkit_user_script_new expects.
constexpr const char* kAllow[] = {"kelvara://localhost/*", nullptr};

WebKitUserScript* top_frame_script(const std::string& source) {
  return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAllow, nullptr);
}

// The settings script every view shares, rebuilt after each change.
GOwned<WebKitUserScript>& settings_script() {
  static GOwned<WebKitUserScript> script;
  return script;
}

WebKitUserScript* current_settings_script() {
  GOwned<WebKitUserScript>& script = settings_script();
  // Rebuilt on the first use after a reset, so all views reinstalled together share one script.
  if (!script) script = adopt(top_frame_script(settings_script_source(page_settings().items())));
  return script.get();
}

// Accepts {"changes":[{"key":"a","text":"x"},{"key":"b","text":null}]}. A null text becomes
// nullopt, and any malformed entry rejects the whole list.
std::optional<std::vector<SettingChange>> read_changes(const Json& args) {
  auto list = args.find("changes");
  if (list == args.end() || !list->is_array()) return std::nullopt;
  std::vector<SettingChange> changes;
  for (const Json& entry : *list) {
    if (!entry.is_object()) return std::nullopt;
    auto key = entry.find("key");
    auto text = entry.find("text");
    if (key == entry.end() || !key->is_string() || text == entry.end()) return std::nullopt;
    if (text->is_string())
      changes.push_back({key->get<std::string>(), text->get<std::string>()});
    else if (text->is_null())
      changes.push_back({key->get<std::string>(), std::nullopt});
    else
      return std::nullopt;
  }
  return changes;
}

}  // namespace

PageSettings& page_settings() {
  // Created once, on first use, and never destroyed; the exit hook saves whatever is still
  // pending.
  static PageSettings* settings = [] {
    auto* made = new PageSettings(page_settings_path());
    Shell::get().add_exit_hook([made] { made->save_pending(); });
    return made;
  }();
  return *settings;
}

void install_user_scripts(WebKitUserContentManager* manager, const ShellWindow& window) {
  auto& shell = Shell::get();
  webkit_user_content_manager_add_script(manager, current_settings_script());
  GOwned<WebKitUserScript> own(top_frame_script(
      user_script_source(window.label, window.token, shell.media_port(), shell.media_token())));
  // own drops this reference at scope end, while the manager keeps the script.
  webkit_user_content_manager_add_script(manager, own.get());
}

void take_settings_changes(const Json& args, const Reply& answer) {
  std::optional<std::vector<SettingChange>> changes = read_changes(args);
  if (!changes) {
    answer.reject("The settings change is not a list of keys and texts.");
    return;
  }
  page_settings().change(*changes);
  // A later load (a reload, a new window) starts from the settings as they are now.
  settings_script().reset();
  for (ShellWindow* window : Shell::get().windows()) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(window->view);
    // Removing all scripts also drops the window's own script, so both are installed again.
    webkit_user_content_manager_remove_all_scripts(manager);
    install_user_scripts(manager, *window);
  }
  // Saving blocks, so it runs on the pool. The reply waits for it, resolving with null or
  // rejecting with the save error.
  Shell::get().app().pools.blocking.post([answer] {
    std::string error = page_settings().save_pending();
    if (error.empty())
      answer.resolve(nullptr);
    else
      answer.reject(error);
  });
}

}  // namespace kelvara::platform
