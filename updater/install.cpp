/*
 * Downloads, verifies and installs a bundle update in place. install_update refuses when
 * may_update does or another install is running. It checks the signature header against the public
 * key and the expected trusted comment before fetching. It then streams the download into a
 * temporary file beside the target, hashing each chunk, and checks the file signature over the
 * final hash. Last it copies the target's mode, syncs, closes and renames over the target, while
 * RAII guards reset the install flag and delete the temporary file on every early return.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/minisign_key.h"
#include "base/os_error.h"
#include "reports/download.h"
#include "reports/fetch.h"
#include "updater/signature.h"
#include "updater/updater.h"

namespace kelvara::updater {
namespace {

using R = Result<Done>;

constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

// A process-wide flag that allows one install at a time; install_update sets it with exchange, and
// Installing clears it.
std::atomic<bool> g_installing{false};

struct Installing {
  ~Installing() { g_installing = false; }
};

// The new bundle while it is written: removed unless it was renamed.
struct TemporaryFile {
  std::string path;
  int fd = -1;
  bool renamed = false;
  // Once renamed, the path names the installed target, so it must not be unlinked.
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!renamed && !path.empty()) ::unlink(path.c_str());
  }
};

// Files of downloads that were killed: ".<name>.update-*" older than a day.
void remove_stale(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    struct stat st;
    // Uses an lstat-style check: only regular files are removed, a symlink with the prefix is left
    // alone, and the mtime must be more than kStaleSeconds old.
    if (::fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > kStaleSeconds)
      ::unlinkat(dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

// Loops over short writes and retries on EINTR; any other error returns false and leaves errno for
// the caller.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

R os_failure(int err) {
  return R::fail(os_error_text(err));
}

}  // namespace

Result<Done> install_update(const UpdaterSettings& settings, const Offer& offer,
                            const InstallEvents& events, const std::atomic<bool>& stop) {
  if (auto allowed = may_update(settings); !allowed) return allowed;
  // exchange sets the flag and returns its old value, so a concurrent second call sees true and
  // fails without creating the guard.
  if (g_installing.exchange(true)) return R::fail(kAlreadyInstalling);
  // Declared only after the flag is won, so its destructor clears the flag on every return from
  // here on.
  Installing installing;

  std::string why;
  const auto key = decode_minisign_key(settings.pubkey, &why);
  if (!key) return R::fail("The update key can't be read: " + why);
  const auto signature = read_signature(offer.signature);
  if (!signature) return R::fail(signature.error);
  // Every check that needs no download runs first, so a wrong format, key or version is refused
  // before any bytes are fetched.
  if (auto header = check_signature_header(*signature, *key,
                                           expected_trusted_comment(offer.version, platform_key()));
      !header)
    return header;

  const std::string& target = settings.target;
  struct stat st;
  // st keeps the target's mode for the new file.
  if (::stat(target.c_str(), &st) != 0) return os_failure(errno);
  const std::size_t slash = target.rfind('/');
  // For "/opt/k/app.AppImage" this gives folder "/opt/k" and prefix ".app.AppImage.update-"; for
  // "/app" it gives folder "/" and prefix ".app.update-".
  const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  const std::string prefix = "." + target.substr(slash + 1) + ".update-";
  remove_stale(folder, prefix);

  // Beside the target, so the rename stays on one file system.
  TemporaryFile file;
  std::string pattern = folder + "/" + prefix + "XXXXXX";
  // mkostemp fills in the XXXXXX in place, so pattern then holds the real path; O_CLOEXEC keeps
  // the fd out of child processes.
  file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd < 0) return os_failure(errno);
  file.path = pattern;

  crypto_generichash_state hashing;
  crypto_generichash_init(&hashing, nullptr, 0, crypto_generichash_BYTES_MAX);
  reports::DownloadSink sink;
  sink.started = events.started;
  // Each chunk is written and then hashed, so the hash covers exactly what reached the file; a
  // failed write stores its text in sink.failure and returns false to the downloader.
  sink.chunk = [&](const char* data, std::size_t n) {
    if (!write_all(file.fd, data, n)) {
      sink.failure = os_error_text(errno);
      return false;
    }
    crypto_generichash_update(&hashing, reinterpret_cast<const unsigned char*>(data), n);
    if (events.progress) events.progress(n);
    return true;
  };
  reports::DownloadOptions options;
  options.cap = settings.cap;
  options.ca_file = settings.ca_file;
  options.low_speed_seconds = settings.low_speed_seconds;
  options.stop = &stop;
  const auto answer = reports::download(
      offer.url, "The download",
      "The update is bigger than " + reports::size_text(settings.cap) + ".", options, sink);
  // On any download failure, TemporaryFile removes the partial file as it goes out of scope.
  if (!answer.ok) return R::fail(answer.text);
  if (events.finished) events.finished();

  // The bytes hashed are the bytes renamed: nothing reads the file back.
  Hash hash;
  // The state was set up with crypto_generichash_BYTES_MAX, which is 64 bytes and matches the size
  // of Hash.
  crypto_generichash_final(&hashing, hash.data(), hash.size());
  if (auto verified = check_signature_hash(*signature, *key, hash); !verified) return verified;

  // Only the permission bits of the old target are copied; fsync comes before the rename so the
  // file's contents are on disk first.
  if (::fchmod(file.fd, st.st_mode & 07777) != 0 || ::fsync(file.fd) != 0) return os_failure(errno);
  // Closed before the answer: an executable still open for writing cannot run.
  const int fd = file.fd;
  // fd is cleared first so the destructor never closes it a second time, even when close fails.
  file.fd = -1;
  if (::close(fd) != 0) return os_failure(errno);
  // Within one file system, rename replaces the target atomically; renamed then keeps the
  // destructor from unlinking the installed file.
  if (::rename(file.path.c_str(), target.c_str()) != 0) return os_failure(errno);
  file.renamed = true;
  // Syncing the folder makes the rename itself durable; a failure to open the folder is ignored,
  // since the file is already in place.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return R::ok({});
}

}  // namespace kelvara::updater
