/*
 * Starts a terminal emulator in the folder of a given path. open_terminal_in gets the folder from
 * terminal_folder and picks a program with find_terminal, which tries the fixed candidate list
 * against each absolute PATH item. It builds the child environment with child_environment and then
 * calls posix_spawn with the working directory set, descriptors from 3 up closed, SIGPIPE reset
 * and an empty signal mask. The bundle's variables and the automation switch are always removed.
 * Under a bundle, every PATH-named list also loses its items that resolve inside the bundle
 * folder. A GLib child watch reaps the child.
 */
#include "defaults/terminal.h"

#include <glib.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/os_error.h"
#include "defaults/desktop_id.h"
#include "defaults/text.h"
#include "core/bundle.h"

extern char** environ;

namespace kelvara::defaults {
namespace {

// This says how a candidate gets the folder. None passes nothing and relies on the spawn's working
// directory. Joined uses one --working-directory= argument, NewWindow adds --new-window before it,
// and Separate passes --workdir and the folder as two arguments.
enum class Workdir { None, Joined, NewWindow, Separate };

struct Candidate {
  const char* program;
  Workdir workdir;
};

// The order is the priority: the first candidate found wins, and an earlier candidate found
// without execute permission ends the search.
constexpr std::array<Candidate, 10> kCandidates{{
    {"x-terminal-emulator", Workdir::None},
    {"ptyxis", Workdir::NewWindow},
    {"kgx", Workdir::Joined},
    {"gnome-terminal", Workdir::Joined},
    {"xfce4-terminal", Workdir::Joined},
    {"konsole", Workdir::Separate},
    {"alacritty", Workdir::None},
    {"kitty", Workdir::None},
    {"foot", Workdir::None},
    {"xterm", Workdir::None},
}};

// The bundle's own variables and the automation switch.
bool kept_from_children(std::string_view name) {
  // True means the variable is left out of the child environment.
  for (const char* v : kBundleVariables)
    if (name == v) return true;
  return name == "KELVARA_AUTOMATION";
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> arguments(const Candidate& c, const std::string& folder) {
  std::vector<std::string> argv{c.program};
  switch (c.workdir) {
    case Workdir::None:
      break;
    case Workdir::NewWindow:
      argv.push_back("--new-window");
      [[fallthrough]];
    case Workdir::Joined:
      argv.push_back("--working-directory=" + folder);
      break;
    case Workdir::Separate:
      argv.push_back("--workdir");
      argv.push_back(folder);
      break;
  }
  return argv;
}

// A PATH-like list without the items inside the bundle.
std::string without_bundle_items(std::string_view list, const std::string& dir) {
  // The trailing slash makes "/app" match "/app/bin" but not "/apple".
  std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  std::string out;
  std::size_t at = 0;
  bool first = true;
  while (at <= list.size()) {
    std::size_t end = list.find(':', at);
    if (end == std::string_view::npos) end = list.size();
    std::string item(list.substr(at, end - at));
    char resolved[PATH_MAX];
    // Each item is resolved through symlinks before the prefix test. An item that cannot be
    // resolved is compared as written. The text that is kept is always the original item.
    std::string real = ::realpath(item.c_str(), resolved) ? resolved : item;
    // Appending "/" makes an item equal to the bundle folder itself match as well.
    if (!(real + "/").starts_with(prefix)) {
      if (!first) out += ':';
      out += item;
      first = false;
    }
    at = end + 1;
  }
  return out;
}

}  // namespace

Result<std::string> terminal_folder(const std::string& path) {
  using R = Result<std::string>;
  // Rejects relative paths and embedded NUL bytes, which would cut short the C strings given to
  // stat.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
    return R::fail(kNotFullPath);
  if (is_folder(path)) return R::ok(path);
  // For a path that is not a folder, the parent comes from the text alone: trailing slashes are
  // stripped and the part before the last slash is used, so "/a/b.txt/" gives "/a" and "/x" gives
  // "/".
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  std::size_t slash = trimmed.rfind('/');
  if (trimmed.empty() || slash == std::string::npos) return R::fail(kNoFolder);
  std::string parent = slash == 0 ? "/" : trimmed.substr(0, slash);
  if (!is_folder(parent)) return R::fail(kFolderGone);
  return R::ok(parent);
}

Result<TerminalStart> find_terminal(const Env& env, const std::string& folder) {
  using R = Result<TerminalStart>;
  // When PATH is unset, a fixed list of system folders is searched.
  std::string path = env.get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  for (const Candidate& c : kCandidates) {
    bool refused = false;
    std::size_t at = 0;
    while (at <= path.size()) {
      std::size_t end = path.find(':', at);
      if (end == std::string::npos) end = path.size();
      std::string item = path.substr(at, end - at);
      at = end + 1;
      // Only absolute items: a search relative to the document's folder
      // would run a program lying beside the document.
      if (item.empty() || item[0] != '/') continue;
      std::string file = join_path(item, c.program);
      struct stat st;
      if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (::access(file.c_str(), X_OK) == 0) return R::ok({file, arguments(c, folder)});
      refused = true;
    }
    // The candidate exists but cannot be run, so the search reports permission denied instead of
    // trying the next candidate.
    if (refused) return R::fail(kTerminalFailed + os_error_text(EACCES));
  }
  return R::fail(kNoTerminal);
}

std::vector<std::string> child_environment(char** envp,
                                           const std::optional<std::string>& bundle_dir) {
  std::vector<std::string> out;
  for (char** p = envp; p && *p; ++p) {
    std::string_view entry(*p);
    // An entry without '=' gets its whole text as the name, fails the size test below and is kept
    // unchanged.
    std::string_view name = entry.substr(0, entry.find('='));
    if (kept_from_children(name)) continue;
    // Only variables whose name ends in PATH are filtered, and only under a bundle. For example,
    // PATH=/b/usr/bin:/usr/bin with bundle_dir "/b" becomes PATH=/usr/bin.
    if (bundle_dir && entry.size() > name.size() && name.ends_with("PATH")) {
      out.push_back(std::string(name) + "=" +
                    without_bundle_items(entry.substr(name.size() + 1), *bundle_dir));
      continue;
    }
    out.emplace_back(entry);
  }
  return out;
}

Result<pid_t> open_terminal_in(const Env& env, const std::string& exe, const std::string& path) {
  using R = Result<pid_t>;
  Result<std::string> folder = terminal_folder(path);
  if (!folder) return R::fail(folder.error);
  Result<TerminalStart> start = find_terminal(env, *folder);
  if (!start) return R::fail(start.error);

  std::optional<std::string> bundle_dir;
  // After bundle_file succeeds, APPDIR is dereferenced and resolved. If it does not resolve,
  // bundle_dir stays empty and no list is filtered.
  if (bundle_file(env, exe)) {
    char resolved[PATH_MAX];
    if (::realpath(env.get("APPDIR")->c_str(), resolved)) bundle_dir = resolved;
  }
  std::vector<std::string> envs = child_environment(environ, bundle_dir);
  std::vector<char*> envp, argv;
  // envp and argv point into envs and start->argv, so those vectors must stay alive and unchanged
  // until posix_spawn returns.
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string& a : start->argv) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  // The child changes to the folder before exec, so candidates with Workdir::None also start
  // there.
  posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
  // Only standard input, output and error pass to the terminal; every descriptor from 3 up is
  // closed in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_init(&attr);
  // SIGPIPE goes back to its default action and the mask is cleared, so the child inherits neither
  // an ignored SIGPIPE nor blocked signals.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int err = posix_spawn(&pid, start->program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return R::fail(kTerminalFailed + os_error_text(err));
  // Reaped when it ends, so no finished terminal lingers.
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return R::ok(pid);
}

}  // namespace kelvara::defaults
