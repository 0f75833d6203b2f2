/*
 * Saves a part's bytes into a fresh subfolder of the parts root. save clears dead folders once per
 * PartsFolder and takes the next counter value. It then opens or creates the root, makes <pid>-<n>
 * in it, and writes the cleaned name there through descriptors. Every open refuses links, and each
 * failure becomes a rejection text carrying the system error.
 */
#include "docs/parts_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "base/utf8.h"
#include "docs/part_name.h"
#include "docs/texts.h"

namespace kelvara::docs {
namespace {

// Owns one descriptor and closes it when destroyed, unless release has handed it on.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Creates the missing folders above the root (0777 before the umask), as
// mkdir -p does. Answers 0 or the error.
int make_parents(const std::string& root) {
  std::size_t end = root.rfind('/');
  // Creates each prefix ending before a slash, skipping the leading slash and repeated ones, and
  // leaves the root itself to open_root. Example: "/run/u/kelvara-parts" makes "/run" and then
  // "/run/u".
  for (std::size_t slash = root.find('/', 1); slash != std::string::npos && slash <= end;
       slash = root.find('/', slash + 1)) {
    if (slash == 0 || root[slash - 1] == '/') continue;
    std::string folder = root.substr(0, slash);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// Creates the root 0700 if missing and opens it, refusing a link, anything
// but a folder, and a folder of another user. Answers -1 with *err set.
int open_root(const std::string& root, int* err) {
  *err = 0;
  if (mkdir(root.c_str(), 0700) != 0) {
    // ENOENT means a parent is missing, so the parents are made and mkdir is tried again; EEXIST
    // on the retry means another caller made it first.
    if (errno == ENOENT) {
      if (int e = make_parents(root)) return *err = e, -1;
      if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return *err = errno, -1;
    } else if (errno != EEXIST) {
      return *err = errno, -1;
    }
  }
  Fd dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) return *err = errno, -1;
  struct stat st;
  if (fstat(dir.get(), &st) != 0) return *err = errno, -1;
  // A folder owned by another user is refused; one with other permission bits is narrowed to 0700.
  if (st.st_uid != geteuid()) return *err = EPERM, -1;
  if ((st.st_mode & 07777) != 0700 && fchmod(dir.get(), 0700) != 0) return *err = errno, -1;
  return dir.release();
}

bool write_all(int fd, const Bytes& body) {
  std::size_t done = 0;
  while (done < body.size()) {
    ssize_t n = write(fd, body.data() + done, body.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Result<std::string> PartsFolder::save(const std::string& root, const std::string& name,
                                      const Bytes& body) {
  using R = Result<std::string>;
  std::call_once(cleaned_, [&] { remove_dead_parts(root); });
  // fetch_add gives each save in this process its own number, so concurrent saves get distinct
  // folder names.
  std::uint64_t n = next_.fetch_add(1);

  int err;
  Fd dir(open_root(root, &err));
  if (dir.get() < 0) return R::fail(cannot_make_folder(err));
  std::string folder = std::to_string(getpid()) + "-" + std::to_string(n);
  // A folder that already exists under this name is reused rather than treated as an error.
  if (mkdirat(dir.get(), folder.c_str(), 0700) != 0 && errno != EEXIST)
    return R::fail(cannot_make_folder(errno));
  Fd sub(openat(dir.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sub.get() < 0) return R::fail(cannot_make_folder(errno));

  std::string clean = clean_part_name(name);
  Fd file(openat(sub.get(), clean.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                 0600));
  if (file.get() < 0) return R::fail(cannot_save(errno));
  if (!write_all(file.get(), body)) return R::fail(cannot_save(errno));
  // The close result is checked because a write error can be reported only there.
  if (close(file.release()) != 0) return R::fail(cannot_save(errno));
  return R::ok(decode_lossy(root + "/" + folder + "/" + clean));
}

PartsFolder& process_parts() {
  static PartsFolder parts;
  return parts;
}

}  // namespace kelvara::docs
