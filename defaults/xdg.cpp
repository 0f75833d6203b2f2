/*
 * Finds the XDG base folders from the environment, with their default values, and builds an
 * extension-to-MIME-type map from the mime/globs2 file in each data folder. A list variable that
 * is not valid UTF-8 counts as unset. Lists are split at ':' and empty items dropped.
 * read_mime_globs reads the data folders in order, parses each line as weight:type:glob with
 * optional flags, and keeps only simple "*.ext" globs. It merges them under the lower-cased
 * extension, where the first entry seen for a type wins, and stably sorts each list by falling
 * weight.
 */
#include "defaults/xdg.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "base/lower_case.h"
#include "base/utf8.h"
#include "defaults/text.h"

namespace kelvara::defaults {
namespace {

std::vector<std::string> split_items(std::string_view value) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= value.size()) {
    std::size_t end = value.find(':', at);
    if (end == std::string_view::npos) end = value.size();
    // Empty items, from "::" or a leading or trailing ':', are skipped.
    if (end > at) out.emplace_back(value.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A list variable: unset when it is not valid UTF-8.
std::optional<std::string> list_var(const Env& env, const char* name) {
  std::optional<std::string> value = env.get(name);
  if (value && !valid_utf8(*value)) return std::nullopt;
  return value;
}

std::string home_rule(const Env& env, const char* var, std::string_view fallback) {
  std::optional<std::string> value = env.get(var);
  // Only an absolute value is accepted. Otherwise HOME is joined with the fallback, and an unset
  // HOME leaves the bare relative fallback.
  if (value && !value->empty() && (*value)[0] == '/') return *value;
  return join_path(env.get("HOME").value_or(""), fallback);
}

struct Glob {
  std::uint32_t weight;
  std::string type;
  std::string glob;
  bool cs;
};

// weight:type:glob[:flags[:...]]
bool parse_line(std::string_view line, Glob& out) {
  std::size_t a = line.find(':');
  if (a == std::string_view::npos) return false;
  std::size_t b = line.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  std::size_t c = line.find(':', b + 1);
  // A weight that does not parse becomes 50 instead of rejecting the line; only the first two
  // colons are required.
  out.weight = parse_weight(line.substr(0, a));
  out.type = std::string(line.substr(a + 1, b - a - 1));
  out.glob = std::string(
      line.substr(b + 1, c == std::string_view::npos ? std::string_view::npos : c - b - 1));
  out.cs = false;
  if (c != std::string_view::npos) {
    std::string_view flags = line.substr(c + 1);
    // Only the flags field is scanned, up to any further ':', for a comma-separated "cs".
    flags = flags.substr(0, flags.find(':'));
    std::size_t at = 0;
    while (at <= flags.size()) {
      std::size_t end = flags.find(',', at);
      if (end == std::string_view::npos) end = flags.size();
      if (flags.substr(at, end - at) == "cs") out.cs = true;
      at = end + 1;
    }
  }
  return true;
}

// The extension key of a "*.ext" glob, or "".
std::string glob_rest(const std::string& glob) {
  // There must be at least one character after "*." and no other wildcard: "*.txt" gives "txt",
  // "*.tar.gz" gives "tar.gz" and "*.[ch]" gives "".
  if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0) return {};
  std::string rest = glob.substr(2);
  if (rest.find_first_of("*?[") != std::string::npos) return {};
  return rest;
}

}  // namespace

std::string xdg_data_home(const Env& env) {
  return home_rule(env, "XDG_DATA_HOME", ".local/share");
}

std::string xdg_config_home(const Env& env) {
  return home_rule(env, "XDG_CONFIG_HOME", ".config");
}

std::vector<std::string> xdg_data_dirs(const Env& env) {
  std::vector<std::string> out{xdg_data_home(env)};
  std::optional<std::string> value = list_var(env, "XDG_DATA_DIRS");
  if (!value || value->empty()) value = "/usr/local/share:/usr/share";
  for (std::string& item : split_items(*value)) out.push_back(std::move(item));
  return out;
}

std::vector<std::string> xdg_config_dirs(const Env& env) {
  std::optional<std::string> value = list_var(env, "XDG_CONFIG_DIRS");
  // An empty XDG_CONFIG_DIRS gives no config folders, while an empty XDG_DATA_DIRS falls back to
  // its defaults.
  if (!value) return {"/etc/xdg"};
  return split_items(*value);
}

std::vector<std::string> xdg_desktop_names(const Env& env) {
  std::optional<std::string> value = list_var(env, "XDG_CURRENT_DESKTOP");
  if (!value) return {};
  std::vector<std::string> out = split_items(*value);
  for (std::string& name : out) name = unicode_lower(name);
  return out;
}

std::uint32_t parse_weight(std::string_view field) {
  // Only digits may follow the optional '+', so "+80" gives 80 and "-5" gives 50. from_chars fails
  // on a value too big for 32 bits, which also gives 50.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty() ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 50;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return 50;
  return value;
}

ExtensionMimeMap read_mime_globs(const Env& env) {
  std::unordered_map<std::string, std::vector<std::pair<std::uint32_t, std::string>>> pairs;
  for (const std::string& dir : xdg_data_dirs(env)) {
    Result<std::string, int> text = read_text_file(join_path(dir, "mime/globs2"), kGlobsLimit);
    if (!text) continue;
    std::vector<Glob> globs;
    // A case-sensitive glob is listed twice, flagged and not: a pair flagged
    // anywhere in the file counts as flagged on every line.
    std::set<std::pair<std::string, std::string>> flagged;
    for (std::string_view line : split_lines(*text)) {
      Glob g;
      if (!parse_line(line, g)) continue;
      if (g.cs) flagged.emplace(g.type, g.glob);
      globs.push_back(std::move(g));
    }
    for (const Glob& g : globs) {
      std::string rest = glob_rest(g.glob);
      if (rest.empty()) continue;
      std::string key = unicode_lower(rest);
      // A case-sensitive glob whose extension has upper-case letters is skipped, since its
      // lower-cased key would match other files. For example, a flagged "*.C" drops both of its
      // lines, because the pair is flagged.
      if (key != rest && flagged.count({g.type, g.glob})) continue;
      auto& list = pairs[key];
      bool seen =
          std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.second == g.type; });
      // Each type appears once per extension. The first line read for it, from the data home
      // first, sets its weight, and later duplicates from any file are ignored.
      if (!seen) list.emplace_back(g.weight, g.type);
    }
  }
  ExtensionMimeMap map;
  for (auto& [key, list] : pairs) {
    // The sort is stable, so types of equal weight keep their reading order: earlier folders, then
    // earlier lines.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> types;
    for (auto& p : list) types.push_back(std::move(p.second));
    map.emplace(key, std::move(types));
  }
  return map;
}

}  // namespace kelvara::defaults
