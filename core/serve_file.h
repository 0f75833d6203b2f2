// The local-file scheme (asset://localhost/<encoded path>) and the media
// responder share this handler.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "file_scope.h"
#include "http.h"

namespace kelvara {

inline constexpr std::uint64_t kMaxRangeAnswer = 1024000;
inline constexpr std::string_view kPageOrigin = "kelvara://localhost";

struct FileRequest {
  std::string method;                // "GET", "HEAD", "OPTIONS", ...
  std::string raw_path;              // as received, percent-encoded, leading "/"
  std::optional<std::string> range;  // the Range header
  bool cors = true;                  // false for the media responder
  // The most one answer to a Range request holds. The media responder streams
  // whole ranges: its player takes the end of a shorter answer for the end of
  // the file.
  std::uint64_t max_range_answer = kMaxRangeAnswer;
  std::vector<std::string> scope = kDocumentScope;
};

// Blocking (realpath, stat, open, fstat): run on the blocking pool.
HttpAnswer serve_file(const FileRequest& request);

// A regular file that passed the handler's path checks, open.
struct ServedFile {
  std::shared_ptr<FileHandle> file;
  std::string real;
  // The path as asked for: the answer is typed by it, so a link named
  // "x.png" never answers as the SVG it points to.
  std::string asked;
  std::uint64_t size = 0;
};

// The path checks of serve_file (escapes, "..", real path, scope, kind) and
// the open; on a refusal, the answer to send. Blocking.
Result<ServedFile, HttpAnswer> open_served_file(const FileRequest& request);

// An empty answer with the request's CORS headers.
HttpAnswer plain_answer(int status, const FileRequest& request);

// The CORS headers of an answer of the handler, with the headers it exposes.
void add_cors_headers(HttpAnswer& answer, const FileRequest& request, std::string_view exposed);

// Percent-decoding; false on a malformed escape.
bool percent_decode(std::string_view in, std::string& out);

}  // namespace kelvara
