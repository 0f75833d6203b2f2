// Reads at most `limit` bytes of a file without blocking on it: FIFOs and
// devices end the read when no byte is ready, so nothing waits for a writer
// and an endless device stops at the limit.
#pragma once
#include <cstddef>
#include <string>

namespace kelvara::docs {

struct ReadLimits {
  std::size_t limit;
  std::size_t size_hint = 0;  // the file's reported size, to size the buffer
  // When > 0 and a zero byte shows among the first `probe` bytes, only those
  // are kept and the rest is just counted.
  std::size_t probe = 0;
};

struct BoundedRead {
  std::string bytes;
  std::size_t total = 0;  // bytes read, kept or not
  bool binary = false;    // a zero byte among the probed ones
  int error = 0;          // errno of the open or read that failed; 0 on success
};

BoundedRead read_bounded(const std::string& path, const ReadLimits& limits);

}  // namespace kelvara::docs
