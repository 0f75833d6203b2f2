/*
 * Reads a file up to a byte limit without blocking, growing one buffer as it goes. It can probe
 * the first bytes for a zero byte to mark the file as binary. For a binary file, the rest up to
 * the limit is read into a scratch buffer only to be counted, and just the probed bytes are kept.
 * On a failed open or read the kept bytes are cleared, but total still gives the count read.
 */
#include "docs/bounded_read.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace kelvara::docs {
namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kScratch = 1024 * 1024;

// Reads into buffer[0, size); answers the count, 0 at the end or when no
// byte is ready, -1 with errno on failure.
ssize_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // No data ready on a FIFO or device counts as the end, and this is what keeps the read from
    // waiting.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

}  // namespace

BoundedRead read_bounded(const std::string& path, const ReadLimits& limits) {
  BoundedRead out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  const std::size_t limit = limits.limit;
  // One byte past the reported size, so the end shows without growing.
  std::string& buffer = out.bytes;
  // The starting size is the hint plus one, or 64 KiB without a hint, capped at the limit; for
  // example, hint 100 with limit 1000 gives 101.
  buffer.resize(std::min(limit, limits.size_hint > 0 ? limits.size_hint + 1 : kFirstChunk));
  std::size_t& length = out.total;
  // With probe 0, probed starts true, so no zero-byte check runs at all and binary stays false.
  bool probed = limits.probe == 0;
  while (length < limit) {
    // The buffer grows to twice the length, at least 64 KiB and at most the limit.
    if (length == buffer.size()) buffer.resize(std::min(limit, std::max(kFirstChunk, length * 2)));
    ssize_t n = read_some(fd, buffer.data() + length, buffer.size() - length);
    if (n < 0) out.error = errno;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
    if (!probed && length >= limits.probe) {
      probed = true;
      out.binary = memchr(buffer.data(), 0, limits.probe) != nullptr;
      if (out.binary) break;
    }
  }
  const std::size_t kept = length;
  // A file shorter than the probe is checked over all the bytes read.
  if (!probed) out.binary = memchr(buffer.data(), 0, kept) != nullptr;
  if (out.binary && !out.error) {
    // Count the rest without keeping it.
    auto scratch = std::make_unique<char[]>(kScratch);
    while (length < limit) {
      ssize_t n = read_some(fd, scratch.get(), std::min(kScratch, limit - length));
      if (n < 0) out.error = errno;
      if (n <= 0) break;
      length += static_cast<std::size_t>(n);
    }
    // Keeps the first probe bytes, or all of them if fewer were read.
    buffer.resize(std::min(kept, limits.probe));
  } else {
    buffer.resize(kept);
  }
  close(fd);
  // Bytes are dropped on error, but total still shows how many arrived before it.
  if (out.error) buffer.clear();
  return out;
}

}  // namespace kelvara::docs
