/*
 * Reads and writes the one flag kept in window.json in the app's data folder: whether the title
 * bar is split. Reading opens the file without blocking and turns down anything that is not a
 * regular file or is over 64 KiB. It then passes the text to split_from_text. Writing creates the
 * folder chain, writes the new text to a temporary file in the same folder, syncs it and renames
 * it over window.json, so a reader sees either the old file or the new one whole.
 */
#include "core/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/json.h"
#include "base/os_error.h"
#include "core/data_folder.h"

namespace kelvara {
namespace {

// A file of exactly 65536 bytes still reads; one more byte makes the read fail.
constexpr std::size_t kReadLimit = 64 * 1024;

// mkdir -p: a file in place of the last folder is EEXIST, in place of a
// parent the next mkdir's ENOTDIR.
int make_folder_chain(const std::string& folder) {
  // Every '/' after the first character and the end of the string mark a prefix to create, so
  // "/a/b" gives mkdir("/a") and then mkdir("/a/b"); starting at 1 skips the root.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string prefix = folder.substr(0, at);
    if (::mkdir(prefix.c_str(), 0777) == 0) continue;
    const int err = errno;
    struct stat st;
    // A parent's EEXIST passes without a stat because the next mkdir will fail on a non-folder.
    // Only the full path is checked, and if that stat fails the result stays EEXIST.
    if (err == EEXIST &&
        (at != folder.size() || (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))))
      continue;
    return err;
  }
  return 0;
}

// Loops because write may take fewer bytes than asked for. EINTR retries, and an error or a
// zero-byte write returns false.
bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// nullopt when app_data_folder has no folder, which both readers and writers treat as no file.
std::optional<std::string> window_settings_path() {
  auto folder = app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/window.json";
}

// A strict-parse failure, any other JSON shape, a missing key or a non-boolean value reads as
// false. [true,false] is also false because the array must hold exactly one element.
bool split_from_text(const std::string& text) {
  auto parsed = parse_strict(text);
  if (!parsed) return false;
  const Json* record = &*parsed;
  if (record->is_array()) {
    if (record->size() != 1) return false;
    if ((*record)[0].is_boolean()) return (*record)[0].get<bool>();
    return false;
  }
  if (!record->is_object()) return false;
  auto split = record->find("split");
  if (split == record->end()) return false;
  return split->is_boolean() && split->get<bool>();
}

bool read_title_bar_split() {
  auto path = window_settings_path();
  if (!path) return false;
  // Non-blocking and regular files only: a FIFO or a device must not stall.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  std::string text;
  // fstat on the open descriptor, not on the path, so the regular-file check applies to the very
  // file that is read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char chunk[8192];
  while (ok && text.size() <= kReadLimit) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // EINTR retries. Any other error also marks the read as failed, and both that error and end of
    // file leave the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok || text.size() > kReadLimit) return false;
  return split_from_text(text);
}

Result<Done> write_title_bar_split(bool split) {
  auto path = window_settings_path();
  if (!path) return Result<Done>::fail("No folder for the app's data");
  const std::string folder = path->substr(0, path->rfind('/'));
  if (const int err = make_folder_chain(folder)) return Result<Done>::fail(os_error_text(err));
  // The text written is {, then "split": true or false, on its own indented line, then }, with no
  // trailing newline.
  const std::string bytes = std::string("{\n  \"split\": ") + (split ? "true" : "false") + "\n}";
  std::string temp = folder + "/.window.json.XXXXXX";
  // mkostemp replaces the six X's in place, which is why temp's own buffer is passed. Keeping the
  // temporary beside window.json keeps the rename on one filesystem.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Result<Done>::fail(os_error_text(errno));
  int err = 0;
  // mkostemp creates the file 0600, so fchmod widens it to 0644. fsync runs before the rename. The
  // errno of the first failing step is kept.
  if (::fchmod(fd, 0644) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  // Renames only after a clean write and close. On any failure the temporary is unlinked and
  // window.json stays as it was.
  if (err == 0 && ::rename(temp.c_str(), path->c_str()) == 0) return Result<Done>::ok({});
  if (err == 0) err = errno;
  ::unlink(temp.c_str());
  return Result<Done>::fail(os_error_text(err));
}

}  // namespace kelvara
