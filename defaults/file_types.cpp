/*
 * Answers which offered extensions the program already opens by default. file_types_worker finds
 * the program's desktop id and maps each extension to MIME types through the globs. It then reads
 * every association list in search order and asks is_default_for about each extension's first
 * type. default_apps_state flattens the groups into one worker call and folds the flags back group
 * by group. Any failure along the way leaves the flags false.
 */
#include "defaults/file_types.h"

#include "defaults/desktop_id.h"
#include "defaults/text.h"
#include "defaults/xdg.h"

namespace kelvara::defaults {

std::vector<std::string> mimeapps_search_list(const Env& env) {
  // The search order is config home, then the config dirs, then each data dir's applications/.
  // Within each folder, a desktop name D gives D-mimeapps.list before the plain mimeapps.list.
  std::vector<std::string> folders{xdg_config_home(env)};
  for (std::string& dir : xdg_config_dirs(env)) folders.push_back(std::move(dir));
  for (const std::string& dir : xdg_data_dirs(env))
    folders.push_back(join_path(dir, "applications"));
  std::vector<std::string> desktops = xdg_desktop_names(env);
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    for (const std::string& desktop : desktops)
      files.push_back(join_path(folder, desktop + "-mimeapps.list"));
    files.push_back(join_path(folder, "mimeapps.list"));
  }
  return files;
}

bool is_default_for(const std::string& type, const std::vector<std::string>& texts,
                    const std::string& id) {
  // Lists are consulted in order, and the first with a non-empty entry for the type decides. A
  // list with no such entry falls through to the next.
  for (const std::string& text : texts) {
    bool in_defaults = false;
    for (std::string_view raw : split_lines(text)) {
      std::string_view line = trim_ws(raw);
      // A section header resets the flag, so only lines under [Default Applications] count; Added
      // Associations and other sections are passed over.
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        in_defaults = line.substr(1, line.size() - 2) == "Default Applications";
        continue;
      }
      if (!in_defaults) continue;
      std::size_t eq = line.find('=');
      if (eq == std::string_view::npos || trim_ws(line.substr(0, eq)) != type) continue;
      std::string_view rest = line.substr(eq + 1);
      std::size_t at = 0;
      // The first non-empty piece of the ;-separated value decides, so with id kelvara.desktop,
      // "a.desktop;kelvara.desktop" is not ours.
      while (at <= rest.size()) {
        std::size_t end = rest.find(';', at);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view piece = trim_ws(rest.substr(at, end - at));
        if (!piece.empty()) return piece == id;
        at = end + 1;
      }
      break;  // an empty entry leaves the choice to the next list
    }
  }
  return false;
}

std::vector<bool> file_types_worker(const Env& env, const std::string& exe,
                                    const std::vector<std::string>& exts) {
  // Starts all false; flags stay aligned with exts index for index.
  std::vector<bool> flags(exts.size(), false);
  std::optional<std::string> id = own_desktop_id(env, exe);
  // With no id nothing can be ours, so every flag stays false.
  if (!id) return flags;
  ExtensionMimeMap map = read_mime_globs(env);
  std::vector<std::string> texts;
  for (const std::string& path : mimeapps_search_list(env)) {
    Result<std::string, int> text = read_text_file(path, kListLimit);
    // Missing or unreadable lists are skipped.
    if (text) texts.push_back(std::move(*text));
  }
  if (texts.empty()) return flags;
  for (std::size_t i = 0; i < exts.size(); ++i) {
    auto it = map.find(exts[i]);
    // Only an extension's first MIME type is checked, and an extension missing from the globs
    // stays false.
    if (it != map.end()) flags[i] = is_default_for(it->second.front(), texts, *id);
  }
  return flags;
}

Json default_apps_state(const Env& env, const std::string& exe,
                        const std::vector<FileTypeGroupSpec>& groups) {
  std::vector<std::string> exts;
  for (const FileTypeGroupSpec& group : groups)
    exts.insert(exts.end(), group.exts.begin(), group.exts.end());
  std::vector<bool> flags = file_types_worker(env, exe, exts);
  Json list = Json::array();
  std::size_t at = 0;
  for (const FileTypeGroupSpec& group : groups) {
    Json types = Json::array();
    for (const std::string& ext : group.exts)
      types.push_back({{"ext", ext}, {"ours", bool(flags[at++])}});
    list.push_back({{"name", group.label}, {"types", std::move(types)}});
  }
  Json state = Json::object();
  state["how"] = "pick";
  state["asksEach"] = false;
  // blocked carries the install message when no desktop id is found, and null otherwise.
  state["blocked"] = own_desktop_id(env, exe) ? Json(nullptr) : Json(kInstallMessage);
  state["groups"] = std::move(list);
  return state;
}

}  // namespace kelvara::defaults
