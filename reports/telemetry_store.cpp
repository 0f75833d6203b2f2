/*
 * Keeps the consent record on disk and in memory, and manages the off marker. Loads prefer
 * telemetry.json and fall back to the copy kept by this process's last save_record. consent_on
 * combines the loaded record, that copy and the marker, and any one of them can turn consent off.
 * The marker is created and removed with fsync on the file and on its folder, so the change
 * survives a crash.
 */
#include "reports/telemetry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/data_folder.h"

namespace kelvara::reports {
namespace {

// Serializes TelemetryLock holders within the process. memory_mutex is a separate lock, so loads
// and consent checks can run while a TelemetryLock is held.
std::mutex& process_lock() {
  static std::mutex m;
  return m;
}

std::mutex& memory_mutex() {
  static std::mutex m;
  return m;
}

std::optional<Saved>& memory() {
  static std::optional<Saved> mem;
  return mem;
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is simply not synced.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void make_marker() {
  std::optional<std::string> path = off_marker_path();
  if (!path) return;
  std::string folder = path->substr(0, path->rfind('/'));
  make_folders(folder);
  // O_NOFOLLOW keeps a symbolic link at the marker's place from being followed; an existing entry
  // is opened as it is.
  int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
  sync_folder(folder);
}

void remove_marker() {
  std::optional<std::string> path = off_marker_path();
  if (!path || ::unlink(path->c_str()) != 0) return;
  sync_folder(path->substr(0, path->rfind('/')));
}

}  // namespace

// Any entry at the marker's place, or one that cannot be looked at, says off.
bool switched_off() {
  std::optional<std::string> path = off_marker_path();
  if (!path) return false;
  struct stat st {};
  if (::lstat(path->c_str(), &st) == 0) return true;
  // ENOENT or ENOTDIR means there is no entry; any other error, such as a permission failure,
  // counts as off.
  return errno != ENOENT && errno != ENOTDIR;
}

void mark_switched_off(bool off) {
  if (off)
    make_marker();
  else
    remove_marker();
}

std::optional<std::string> off_marker_path() {
  std::optional<std::string> folder = app_config_folder();
  if (!folder) return std::nullopt;
  return *folder + "/telemetry-off";
}

// Without a lock file no save can succeed either: go on unlocked.
TelemetryLock::TelemetryLock() : lock_(process_lock()) {
  // The process mutex is already taken in the member initializer. file_ is declared after lock_,
  // so the file lock is released first.
  if (std::optional<std::string> path = telemetry_path()) file_.emplace(*path + ".lock");
}

TelemetryLock::~TelemetryLock() = default;

std::optional<Saved> load_telemetry_file() {
  std::optional<std::string> path = telemetry_path();
  if (!path) return std::nullopt;
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > (1u << 20)) {  // no settings file is this big
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return parse_telemetry(bytes);
}

std::optional<Saved> load_telemetry() {
  if (std::optional<Saved> file = load_telemetry_file()) return file;
  std::lock_guard guard(memory_mutex());
  return memory();
}

bool consent_on(const Saved& loaded) {
  {
    std::lock_guard guard(memory_mutex());
    // The memory lock is released before the marker is checked.
    if (!loaded.on || (memory() && !memory()->on)) return false;
  }
  return !switched_off();
}

bool save_record(const Saved& record, bool sets_consent) {
  {
    std::lock_guard guard(memory_mutex());
    Saved kept = record;
    // A save that is not a consent change keeps the remembered consent, so dismissing the notice
    // cannot turn a remembered off back on. The file still receives the record as it was given.
    if (!sets_consent && memory()) kept.on = memory()->on;
    memory() = kept;
  }
  std::optional<std::string> path = telemetry_path();
  return path && write_whole(*path, save_telemetry(record));
}

void forget_telemetry_memory() {
  std::lock_guard guard(memory_mutex());
  memory().reset();
}

}  // namespace kelvara::reports
