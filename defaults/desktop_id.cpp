/*
 * Finds the desktop-entry id that the association lists use for this program. running_executable
 * reads /proc/self/exe and strips an upgrade's " (deleted)". own_desktop_id answers the fixed
 * bundle id when bundle_file confirms the program runs from inside APPDIR with APPIMAGE a regular
 * file. Otherwise it scans each XDG data folder's applications/ for the first .desktop file whose
 * Exec command is the executable's base name or its path. Entry names that could not go into a
 * list line unchanged are skipped.
 */
#include "defaults/desktop_id.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/utf8.h"
#include "defaults/text.h"
#include "defaults/xdg.h"

namespace kelvara::defaults {
namespace {

// The command word of an Exec value.
std::string_view exec_command(std::string_view value) {
  value = trim_ws(value);
  // A quoted command ends at the next quote, or at the end when there is none, so "\"/opt/k
  // v/kelvara\" %F" gives /opt/k v/kelvara.
  if (!value.empty() && value[0] == '"') {
    value.remove_prefix(1);
    return value.substr(0, value.find('"'));
  }
  // An unquoted command is everything before the first character that space_at reports, so
  // "kelvara %F" gives kelvara.
  std::size_t at = 0;
  while (at < value.size() && space_at(value, at) == 0) ++at;
  return value.substr(0, at);
}

// Ids that go into an association list as they are.
bool writable_id(const std::string& name) {
  if (!valid_utf8(name)) return false;
  // Refuses control characters and ; = [ ], which structure a list line, so an accepted id can be
  // written as it is.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == ';' || c == '=' || c == '[' || c == ']') return false;
  return true;
}

bool entry_matches(const std::string& text, const std::string& exe, const std::string& name) {
  for (std::string_view line : split_lines(text)) {
    // Only lines that begin exactly with Exec= count; a key with leading spaces is not seen.
    if (line.substr(0, 5) != "Exec=") continue;
    std::string_view command = exec_command(line.substr(5));
    // Matches the bare base name, as in Exec=kelvara, or the full path compared through
    // path_components_equal.
    if (command == name || path_components_equal(command, exe)) return true;
  }
  return false;
}

}  // namespace

std::string running_executable() {
  std::string buffer(PATH_MAX, '\0');
  // readlink adds no terminator and stops at the buffer size; the length it returns trims the
  // buffer.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return without_deleted_mark(std::move(buffer));
}

std::string without_deleted_mark(std::string exe) {
  constexpr std::string_view deleted = " (deleted)";
  // Requiring a longer name keeps a name that is only " (deleted)" unchanged.
  if (exe.size() > deleted.size() && exe.ends_with(deleted))
    exe.resize(exe.size() - deleted.size());
  return exe;
}

std::optional<std::string> bundle_file(const Env& env, const std::string& exe) {
  std::optional<std::string> image = env.get("APPIMAGE");
  std::optional<std::string> appdir = env.get("APPDIR");
  if (!image || image->empty() || !appdir || appdir->empty()) return std::nullopt;
  struct stat st;
  if (::stat(image->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char dir[PATH_MAX], self[PATH_MAX];
  // realpath on both sides, so symlinks and .. cannot make exe appear inside or outside APPDIR.
  if (::realpath(appdir->c_str(), dir) == nullptr || ::realpath(exe.c_str(), self) == nullptr)
    return std::nullopt;
  std::string prefix = dir;
  // The trailing slash stops /tmp/app2/bin from matching APPDIR /tmp/app. Since realpath of "/"
  // already ends in a slash, none is added there.
  if (prefix.back() != '/') prefix += '/';
  if (!std::string_view(self).starts_with(prefix)) return std::nullopt;
  return image;
}

std::optional<std::string> find_desktop_file_by_exec(const Env& env, const std::string& exe) {
  std::size_t slash = exe.rfind('/');
  // The base name is decoded lossily so a non-UTF-8 name can still be compared with Exec text. A
  // path ending in '/' gives an empty name and no search.
  std::string name = decode_lossy(slash == std::string::npos ? exe : exe.substr(slash + 1));
  if (name.empty()) return std::nullopt;
  namespace fs = std::filesystem;
  for (const std::string& dir : xdg_data_dirs(env)) {
    std::error_code ec;
    fs::directory_iterator it(join_path(dir, "applications"), ec);
    // An error opening or advancing a folder ends that folder quietly, and the scan moves on to
    // the next.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string file = it->path().filename().string();
      // The name must be longer than ".desktop" itself.
      if (file.size() <= 8 || !file.ends_with(".desktop") || !writable_id(file)) continue;
      Result<std::string, int> text = read_text_file(it->path().string(), kListLimit);
      // Unreadable or oversized entries are skipped; the first match in search order wins.
      if (text && entry_matches(*text, exe, name)) return file;
    }
  }
  return std::nullopt;
}

std::optional<std::string> own_desktop_id(const Env& env, const std::string& exe) {
  // A valid bundle answers the fixed id without reading any entry file.
  if (bundle_file(env, exe)) return std::string(kBundleEntryId);
  if (exe.empty()) return std::nullopt;
  return find_desktop_file_by_exec(env, exe);
}

}  // namespace kelvara::defaults
