/*
 * Holds an HTTP answer as body segments, each either literal text or a byte range of an open file,
 * and streams them through BodyReader. FileHandle closes its descriptor when destroyed. Header
 * names are matched without regard to case.
 */
#include "core/http.h"

#include <errno.h>
#include <string.h>

#include <cstring>
#include <unistd.h>

#include <algorithm>

namespace kelvara {

FileHandle::~FileHandle() {
  if (fd >= 0) ::close(fd);
}

std::uint64_t HttpAnswer::body_length() const {
  std::uint64_t total = 0;
  for (const BodySegment& s : body) total += s.file ? s.length : s.literal.size();
  return total;
}

const std::string* HttpAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
      return &value;
  return nullptr;
}

BodyReader::BodyReader(std::vector<BodySegment> body) : body_(std::move(body)) {}

long BodyReader::read(void* buffer, std::size_t n) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t filled = 0;
  // index_ and done_ keep the segment and the offset within it between calls, so each read
  // continues where the last one stopped.
  while (filled < n && index_ < body_.size()) {
    const BodySegment& s = body_[index_];
    std::uint64_t length = s.file ? s.length : s.literal.size();
    if (done_ >= length) {
      ++index_;
      done_ = 0;
      continue;
    }
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(n - filled, length - done_));
    if (!s.file) {
      std::memcpy(out + filled, s.literal.data() + done_, want);
      filled += want;
      done_ += want;
      continue;
    }
    // pread reads at an absolute offset and leaves the descriptor's own position untouched.
    ssize_t got = ::pread(s.file->fd, out + filled, want, static_cast<off_t>(s.offset + done_));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already copied are returned first. A later call retries the same read and returns -1
      // if it fails again.
      if (filled > 0) return static_cast<long>(filled);
      return -1;
    }
    if (got == 0) {  // the file shrank: the answer ends here
      index_ = body_.size();
      break;
    }
    filled += static_cast<std::size_t>(got);
    done_ += static_cast<std::uint64_t>(got);
  }
  return static_cast<long>(filled);
}

}  // namespace kelvara
