#include "reports/telemetry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shell/data_folder.h"

namespace kelvara::reports {
namespace {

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

void make_folders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      std::string prefix = folder.substr(0, at);
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_atomically(const std::string& path, const std::string& bytes) {
  std::string folder = path.substr(0, path.rfind('/'));
  make_folders(folder);
  std::string temp = folder + "/.telemetry.json.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL, 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void make_marker() {
  std::optional<std::string> path = off_marker_path();
  if (!path) return;
  std::string folder = path->substr(0, path->rfind('/'));
  make_folders(folder);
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
  struct stat st{};
  if (::lstat(path->c_str(), &st) == 0) return true;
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

TelemetryLock::TelemetryLock() : lock_(process_lock()) {
  if (std::optional<std::string> path = telemetry_path()) {
    make_folders(path->substr(0, path->rfind('/')));
    std::string lock_path = *path + ".lock";
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Without a lock file no save can succeed either: go on unlocked.
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
}

TelemetryLock::~TelemetryLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the flock
}

std::optional<Saved> load_telemetry_file() {
  std::optional<std::string> path = telemetry_path();
  if (!path) return std::nullopt;
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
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
    if (!loaded.on || (memory() && !memory()->on)) return false;
  }
  return !switched_off();
}

bool save_record(const Saved& record, bool sets_consent) {
  {
    std::lock_guard guard(memory_mutex());
    Saved kept = record;
    if (!sets_consent && memory()) kept.on = memory()->on;
    memory() = kept;
  }
  std::optional<std::string> path = telemetry_path();
  return path && write_atomically(*path, save_telemetry(record));
}

void forget_telemetry_memory() {
  std::lock_guard guard(memory_mutex());
  memory().reset();
}

}  // namespace kelvara::reports
