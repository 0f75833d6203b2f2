/*
 * Rewrites files so readers see either the whole old contents or the whole new ones. write_whole
 * and replace_kept both write a separate temporary file, fsync it and rename it over the
 * destination, and they unlink the temporary file on any failure. write_whole uses a fresh
 * mkostemp name and leaves the result 0600. replace_kept writes through a link to its target,
 * keeps the old permission bits and also flushes the folder. FileLock serialises read-modify-write
 * between processes by holding an exclusive flock for as long as it lives.
 */
#include "base/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/os_error.h"

namespace kelvara {
namespace {

// Loops because write may accept fewer bytes than asked. EINTR is retried, and a write of zero
// bytes counts as failure so the loop cannot spin.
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

}  // namespace

// Calls mkdir on each prefix ending before a '/' and on the whole string, so "a/b" tries "a" and
// then "a/b". Existing folders pass; any other error stops quietly, leaving the later open or
// create to report it.
void make_folders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      std::string prefix = folder.substr(0, at);
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

Result<Done> write_whole(const std::string& path, const std::string& bytes) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  make_folders(folder);
  std::string temp = folder + "/." + name + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL, 0600
  if (fd < 0)
    return Result<Done>::fail("Could not create a file in " + folder + ": " + os_error_text(errno));
  int err = 0;
  // Only the first failing step's errno is kept. A close error counts only when nothing failed
  // before it.
  if (::fchmod(fd, 0600) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) == 0) return Result<Done>::ok({});
  if (err == 0) err = errno;
  ::unlink(temp.c_str());
  return Result<Done>::fail("Could not write " + path + ": " + os_error_text(err));
}

Result<Done> replace_kept(const std::string& path, const std::string& bytes) {
  auto fail = [](int err) { return Result<Done>::fail(os_error_text(err)); };
  std::string target = path;
  struct stat st;
  bool existed = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (::realpath(path.c_str(), resolved) == nullptr) return fail(errno);
      target = resolved;
    }
    if (::stat(target.c_str(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (::access(target.c_str(), W_OK) != 0) return fail(EACCES);
    existed = true;
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  std::string temp = target + ".kelvara";
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  int err = 0;
  // Here st holds the resolved target's stat, and & 07777 keeps the permission, setuid, setgid and
  // sticky bits. A file that did not exist keeps the 0666 creation mode less the umask.
  if (existed && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  // EIO stands in when a failed write left errno at zero, as a write of zero bytes does.
  if (err == 0 && (!write_all(fd, bytes) || ::fsync(fd) != 0)) err = errno ? errno : EIO;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return fail(err);
  }
  // Syncing the folder makes the rename itself durable. A failure here is not reported, because
  // the new file is already in place.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Result<Done>::ok({});
}

FileLock::FileLock(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) make_folders(path.substr(0, slash));
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = "Could not open " + path + ": " + os_error_text(errno);
    return;
  }
  // flock blocks until no other holder remains. An interrupted wait is retried; any other error
  // closes the file and leaves held() false.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = "Could not lock " + path + ": " + os_error_text(errno);
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace kelvara
