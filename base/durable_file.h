// Files shared by running copies: whole rewrites through an exclusive
// temporary file, and a lock file for read-modify-write.
#pragma once
#include <string>

#include "base/result.h"

namespace kelvara {

// Creates the missing folders of `folder` (0700).
void make_folders(const std::string& folder);

// Writes `bytes` to a new temporary file beside `path` (created exclusively,
// 0600), flushes it and renames it over `path`. On failure the temporary file
// is removed, the old file stands and the error is the reason.
Result<Done> write_whole(const std::string& path, const std::string& bytes);

// Rewrites a file the user owns in place of the old one: a link is written
// through to its target, a read-only file is refused, the temporary file is
// `<name>.kelvara` beside it (a stale one removed first, then created with
// O_EXCL|O_NOFOLLOW), the old mode is kept, and the file and its folder are
// flushed. The error is the system's wording alone.
Result<Done> replace_kept(const std::string& path, const std::string& bytes);

// Holds flock(LOCK_EX) on `path` (created 0600, never through a link) while it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace kelvara
