/*
 * Makes the program the default handler for requested extensions. requested_extensions keeps only
 * the extensions the configured groups offer. make_default_worker maps those to valid MIME types
 * and then gets a desktop id. When running from a bundle it writes kelvara.desktop into the data
 * home; otherwise it finds an installed entry. Under ListLock it then rewrites the config home's
 * mimeapps.list, followed by each existing desktop-specific list for which rewrite_existing_lines
 * returns new text. The outcome names the extensions done and kept.
 */
#include "defaults/make_default.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/durable_file.h"
#include "base/lower_case.h"
#include "base/os_error.h"
#include "base/utf8.h"
#include "defaults/desktop_id.h"
#include "defaults/mimeapps.h"
#include "defaults/text.h"
#include "defaults/xdg.h"

namespace kelvara::defaults {
namespace {

bool alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Characters allowed after the first in each half of a MIME type; the first must be a letter or
// digit.
bool type_char(char c) {
  return alnum(c) || std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

bool type_part(std::string_view s) {
  return !s.empty() && alnum(s[0]) && std::all_of(s.begin(), s.end(), type_char);
}

// Serialises the rewrite between threads here and, through flock on the
// configuration folder, with other running copies.
class ListLock {
 public:
  // The mutex is taken in the initialiser, before the folder is created or opened, so threads here
  // queue before they compete for flock.
  explicit ListLock(const std::string& folder) : guard_(mutex()) {
    // Folder-creation errors are not checked here; a missing folder shows up as the open failure
    // below.
    make_folders_0777(folder);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Tries without blocking every 20 ms for up to 5 seconds. A timeout, or any error other than
    // EWOULDBLOCK or EINTR, reports EAGAIN and closes the descriptor.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
        error_ = EAGAIN;
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Closing the descriptor drops the flock. guard_ then releases the mutex, since members are
  // destroyed after the body runs.
  ~ListLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  int error() const { return error_; }

  // Calls mkdir with 0777, less the umask, on each prefix of the path and ignores every failure,
  // including folders that already exist.
  static void make_folders_0777(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at)
      if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0777);
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  // Declared first, so it is taken before fd_ and error_ are set up and held for the lock's whole
  // life.
  std::lock_guard<std::mutex> guard_;
  int fd_ = -1;
  int error_ = 0;
};

// The list's text; a missing list is empty, any other failure rejects.
Result<std::string> read_list(const std::string& path) {
  Result<std::string, int> text = read_text_file(path, kListLimit);
  if (text) return Result<std::string>::ok(std::move(*text));
  // A missing list reads as empty, so the rewrite creates it.
  if (text.error == ENOENT) return Result<std::string>::ok("");
  if (text.error == kNotUtf8) {
    // Only the file name goes into the message.
    std::string name = path.substr(path.rfind('/') + 1);
    return Result<std::string>::fail(name + " is not UTF-8 text, so it was left as it is.");
  }
  return Result<std::string>::fail(os_error_text(text.error));
}

Result<Done> write_bundle_entry(const Env& env, const std::string& appimage,
                                const std::vector<std::string>& types) {
  // If the path cannot be written as an Exec value, nothing is written.
  std::optional<std::string> exec = desktop_exec_path(appimage);
  if (!exec) return Result<Done>::fail(kBadExecPath);
  std::string folder = join_path(xdg_data_home(env), "applications");
  ListLock::make_folders_0777(folder);
  std::string path = join_path(folder, kBundleEntryId);
  // A missing or unreadable old entry counts as empty, so earlier MimeType values survive only
  // when the file reads.
  Result<std::string, int> old = read_text_file(path, kListLimit);
  return replace_kept(path, bundle_entry_text(old ? *old : "", *exec, types));
}

}  // namespace

std::vector<std::string> requested_extensions(const std::vector<std::string>& exts,
                                              const std::vector<FileTypeGroupSpec>& groups) {
  std::vector<std::string> out;
  for (const std::string& raw : exts) {
    // Invalid UTF-8 is decoded lossily before lower-casing so it compares with the lower-cased
    // group lists; unlisted extensions are dropped.
    std::string ext = unicode_lower(valid_utf8(raw) ? raw : decode_lossy(raw));
    bool listed = std::any_of(groups.begin(), groups.end(), [&](const FileTypeGroupSpec& g) {
      return std::find(g.exts.begin(), g.exts.end(), ext) != g.exts.end();
    });
    // Only a repeat directly after the same extension is dropped: ["md","md","txt","md"] gives
    // ["md","txt","md"].
    if (listed && (out.empty() || out.back() != ext)) out.push_back(std::move(ext));
  }
  return out;
}

bool valid_mime_type(const std::string& type) {
  std::size_t slash = type.find('/');
  if (slash == std::string::npos) return false;
  // Both halves must be non-empty, start with a letter or digit and use only type_char characters.
  // "text/markdown" passes; "text/" fails, and so does "a/b/c", since '/' is not a type_char.
  return type_part(std::string_view(type).substr(0, slash)) &&
         type_part(std::string_view(type).substr(slash + 1));
}

std::optional<std::string> desktop_exec_path(const std::string& path) {
  if (!valid_utf8(path)) return std::nullopt;
  std::string quoted;
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    // A control character cannot be written in an Exec value, so the path is refused.
    if (u < 0x20 || u == 0x7f) return std::nullopt;
    // Two passes: backslash-escape what is special inside a quoted Exec argument, then double each
    // backslash and percent for the desktop-entry string and field-code rules. So /a$b becomes
    // /a\\$b and 50% becomes 50%%.
    if (c == '\\' || c == '"' || c == '`' || c == '$') quoted += '\\';
    quoted += c;
  }
  std::string out;
  for (char c : quoted) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out;
}

std::string bundle_entry_text(const std::string& old_text, const std::string& exec_path,
                              const std::vector<std::string>& types) {
  std::vector<std::string> list;
  // Keeps the values of the old entry's first MimeType= line, skipping empty pieces, so earlier
  // types survive; new types are appended only when absent.
  for (std::string_view line : split_lines(old_text)) {
    if (!line.starts_with("MimeType=")) continue;
    std::string_view rest = line.substr(9);
    std::size_t at = 0;
    while (at <= rest.size()) {
      std::size_t end = rest.find(';', at);
      if (end == std::string_view::npos) end = rest.size();
      if (end > at) list.emplace_back(rest.substr(at, end - at));
      at = end + 1;
    }
    break;
  }
  for (const std::string& type : types)
    if (std::find(list.begin(), list.end(), type) == list.end()) list.push_back(type);
  std::string mime;
  for (const std::string& type : list) mime += type + ";";
  // The rest of the entry is written in full each time; Exec quotes the escaped path and passes
  // files through %F.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kelvara\n"
         "Comment=A reader for every kind of document\n"
         "Exec=\"" +
         exec_path +
         "\" %F\n"
         "Icon=kelvara\n"
         "Terminal=false\n"
         "Categories=Office;Viewer;\n"
         "MimeType=" +
         mime + "\n";
}

Result<Json> make_default_worker(const Env& env, const std::string& exe,
                                 const std::vector<std::string>& exts) {
  ExtensionMimeMap map = read_mime_globs(env);
  Json done = Json::array(), kept = Json::array();
  std::vector<std::string> types;
  for (const std::string& ext : exts) {
    auto it = map.find(ext);
    std::vector<std::string> valid;
    // Only MIME types that pass valid_mime_type count; an extension with none goes to kept, with
    // the kNoFileType reason.
    if (it != map.end())
      std::copy_if(it->second.begin(), it->second.end(), std::back_inserter(valid),
                   valid_mime_type);
    if (valid.empty()) {
      kept.push_back(ext);
      continue;
    }
    done.push_back(ext);
    for (std::string& type : valid)
      if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  Json outcome = Json::object();
  outcome["done"] = done;
  outcome["kept"] = kept;
  outcome["reason"] = kept.empty() ? Json(nullptr) : Json(kNoFileType);
  // With no types to register, the outcome returns before any file is touched.
  if (types.empty()) return Result<Json>::ok(std::move(outcome));

  std::string config = xdg_config_home(env);
  std::optional<std::string> bundle = bundle_file(env, exe);
  // The config home must be absolute, and for a bundle the data home too, since the entry is
  // written there.
  if (config.empty() || config[0] != '/' ||
      (bundle && (xdg_data_home(env).empty() || xdg_data_home(env)[0] != '/')))
    return Result<Json>::fail(kNoHome);

  std::string id;
  if (bundle) {
    // The bundle entry is written before the lock is taken and before any list changes.
    Result<Done> entry = write_bundle_entry(env, *bundle, types);
    if (!entry) return Result<Json>::fail(entry.error);
    id = kBundleEntryId;
  } else {
    // Not bundled and no executable path: the failure is ENOENT's system text.
    if (exe.empty()) return Result<Json>::fail(os_error_text(ENOENT));
    std::optional<std::string> found = find_desktop_file_by_exec(env, exe);
    if (!found) return Result<Json>::fail(kInstallMessage);
    id = *found;
  }

  // The lock covers reading and replacing mimeapps.list and the desktop-specific lists that
  // follow, until the function returns.
  ListLock lock(config);
  if (lock.error() != 0) return Result<Json>::fail(os_error_text(lock.error()));
  std::string path = join_path(config, "mimeapps.list");
  Result<std::string> old = read_list(path);
  if (!old) return Result<Json>::fail(old.error);
  Result<Done> written = replace_kept(path, rewrite_list_text(*old, types, id));
  if (!written) return Result<Json>::fail(written.error);
  // Desktop-specific lists are read first: an existing line there would
  // still name the old application.
  for (const std::string& desktop : xdg_desktop_names(env)) {
    // Names that would lead outside the config folder are skipped.
    if (desktop.find('/') != std::string::npos || desktop == "." || desktop == "..") continue;
    std::string own = join_path(config, desktop + "-mimeapps.list");
    Result<std::string, int> text = read_text_file(own, kListLimit);
    // Only lists that already exist and read are touched, and a nullopt from
    // rewrite_existing_lines leaves the file alone.
    if (!text) continue;
    std::optional<std::string> next = rewrite_existing_lines(*text, types, id);
    if (!next) continue;
    Result<Done> done_own = replace_kept(own, *next);
    // A failed write stops here, after mimeapps.list has already been replaced.
    if (!done_own) return Result<Json>::fail(done_own.error);
  }
  return Result<Json>::ok(std::move(outcome));
}

}  // namespace kelvara::defaults
