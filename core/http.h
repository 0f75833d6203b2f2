// Answers of the page-file scheme, the local-file scheme and the media
// responder, independent of the transport.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvara {

// An open descriptor, closed when the last owner goes.
struct FileHandle {
  int fd = -1;
  explicit FileHandle(int f) : fd(f) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
};

// A body is a sequence of literal bytes and file ranges (read with pread).
struct BodySegment {
  std::string literal;  // used when file == nullptr
  std::shared_ptr<FileHandle> file;
  std::uint64_t offset = 0, length = 0;
};

struct HttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::vector<BodySegment> body;
  std::uint64_t body_length() const;
  const std::string* header(std::string_view name) const;  // case-insensitive
};

// Reads a body segment by segment with pread; a file that shrank ends early.
class BodyReader {
 public:
  explicit BodyReader(std::vector<BodySegment> body);
  // Fills up to n bytes; 0 at the end; -1 with errno on a read error.
  long read(void* buffer, std::size_t n);

 private:
  std::vector<BodySegment> body_;
  std::size_t index_ = 0;
  std::uint64_t done_ = 0;  // within the current segment
};

}  // namespace kelvara
