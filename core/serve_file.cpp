/*
 * Answers a file request. serve_file answers a CORS preflight and refuses methods other than GET
 * and HEAD. open_served_file decodes the path, refuses escapes, ".." segments and paths outside
 * the request's scope, checks the file's kind and opens it. A Range header is parsed into
 * inclusive byte ranges, cut to max_range_answer, and answered either as one 206 slice or as a
 * multipart/byteranges body of header strings and file slices. finish_headers adds the shared
 * headers last.
 */
#include "core/serve_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/mime.h"
#include "base/os_error.h"
#include "core/asset_index.h"
#include "core/file_scope.h"
#include "core/permissions.h"
#include "core/sender_check.h"

namespace kelvara {
namespace {

// Bounds are inclusive, so a range holds last - first + 1 bytes.
struct ByteRange {
  std::uint64_t first, last;  // inclusive
};

// nullopt: no usable Range header (the whole file is answered); an empty
// list: nothing satisfiable.
std::optional<std::vector<ByteRange>> parse_ranges(std::string_view header, std::uint64_t size) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  auto number = [](std::string_view s, std::uint64_t& out) {
    // At most 19 digits keeps the value below 10^19, so it fits in 64 bits without wrapping.
    if (s.empty() || s.size() > 19) return false;
    out = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  header = trim(header);
  // The unit is matched without regard to case; any other unit leaves the header unused, and the
  // whole file is sent.
  if (ascii_lower(header.substr(0, 6)) != "bytes=") return std::nullopt;
  header.remove_prefix(6);
  std::vector<ByteRange> out;
  // Records whether any non-empty spec was seen, so "bytes=" or "bytes=," counts as no Range
  // header rather than an unsatisfiable one.
  bool any = false;
  while (true) {
    std::size_t comma = header.find(',');
    std::string_view spec = trim(header.substr(0, comma));
    if (!spec.empty()) {
      std::size_t dash = spec.find('-');
      if (dash == std::string_view::npos) return std::nullopt;
      std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
      std::uint64_t first = 0, last = 0;
      any = true;
      // Suffix example with size 1000: "-300" gives 700-999, "-5000" gives 0-999, and "-0" adds
      // nothing.
      if (a.empty()) {  // suffix: the last b bytes
        if (!number(b, last)) return std::nullopt;
        if (last > 0 && size > 0) out.push_back({size > last ? size - last : 0, size - 1});
      } else {
        if (!number(a, first)) return std::nullopt;
        if (b.empty()) {
          // An open end runs to the last byte: "500-" on size 1000 gives 500-999.
          last = size == 0 ? 0 : size - 1;
        } else {
          if (!number(b, last) || last < first) return std::nullopt;
          // The end is clamped to the file: "0-9999" on size 1000 gives 0-999.
          if (size > 0) last = std::min(last, size - 1);
        }
        // A start at or past the end cannot be satisfied and is dropped. If every spec is dropped,
        // the empty list leads to a 416.
        if (first < size) out.push_back({first, last});
      }
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  if (!any) return std::nullopt;
  return out;
}

// An empty answer with Content-Length 0 and no-store. A 405 adds Allow. CORS headers are added
// when request.cors is set, and Allow-Headers only on the 204 preflight.
HttpAnswer plain(int status, const FileRequest& request) {
  HttpAnswer answer;
  answer.status = status;
  answer.headers.emplace_back("Content-Length", "0");
  if (status == 405) answer.headers.emplace_back("Allow", "GET, HEAD, OPTIONS");
  if (request.cors) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    answer.headers.emplace_back("Access-Control-Expose-Headers",
                                "Content-Range, Accept-Ranges, Content-Length");
    if (status == 204) answer.headers.emplace_back("Access-Control-Allow-Headers", "Range");
  }
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

// Headers shared by every file answer, appended after the content headers. The 416 answer returns
// before reaching this, so it carries only plain's headers.
void finish_headers(HttpAnswer& answer, const FileRequest& request) {
  answer.headers.emplace_back("Accept-Ranges", "bytes");
  if (request.cors) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    answer.headers.emplace_back("Access-Control-Expose-Headers",
                                "Content-Range, Accept-Ranges, Content-Length");
  }
  answer.headers.emplace_back("Cache-Control", "no-store");
}

// Tests each "/"-separated segment whole: "a..b" passes, while "/x/../y" or a trailing ".." is
// found.
bool has_dotdot(std::string_view path) {
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(i, slash - i) == "..") return true;
    i = slash + 1;
  }
  return false;
}

// The real path of `path`; for a missing one, the real path of its deepest
// existing folder followed by the rest as written ("." and empty steps
// dropped). False when it cannot be examined.
bool resolve(const std::string& path, std::string& real, bool& exists) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) {
    real = resolved;
    exists = true;
    return true;
  }
  exists = false;
  std::string head = path;
  std::vector<std::string> rest;
  // Each round moves one trailing step from head into rest and tries the real path of what
  // remains. The loop continues only while realpath reports a missing step (ENOENT, ENOTDIR), so a
  // permission error ends in false. Example: "/home/a/new/f.txt" with "new" missing resolves
  // "/home/a" and then appends "new/f.txt".
  for (int err = errno; err == ENOENT || err == ENOTDIR; err = errno) {
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    std::size_t slash = head.rfind('/');
    // A relative path, or having climbed up to "/" itself, gives up.
    if (slash == std::string::npos || head.size() <= 1) return false;
    std::string step = head.substr(slash + 1);
    if (!step.empty() && step != ".") rest.push_back(std::move(step));
    // Cutting at a leading slash keeps "/" as the head.
    head.resize(slash == 0 ? 1 : slash);
    if (::realpath(head.c_str(), resolved)) {
      real = resolved;
      // rest was collected from the deepest step upward, so it is appended in reverse.
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        // Avoids a double slash when the resolved head is "/".
        if (real.back() != '/') real += '/';
        real += *it;
      }
      return true;
    }
  }
  return false;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool percent_decode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // A "%" needs two more characters, so a trailing "%" or "%4" fails.
    if (i + 2 >= in.size()) return false;
    int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // Decoding can yield any byte, including "/" and NUL, which is why the caller checks the
    // decoded text.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

HttpAnswer plain_answer(int status, const FileRequest& request) {
  return plain(status, request);
}

void add_cors_headers(HttpAnswer& answer, const FileRequest& request, std::string_view exposed) {
  if (!request.cors) return;
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
  answer.headers.emplace_back("Access-Control-Expose-Headers", std::string(exposed));
}

Result<ServedFile, HttpAnswer> open_served_file(const FileRequest& request) {
  using Opened = Result<ServedFile, HttpAnswer>;
  std::string_view raw = request.raw_path;
  // Only one "/" is dropped, so the decoded text must still be absolute: both "/%2Fhome%2Fa" and
  // "//home/a" decode to "/home/a".
  if (raw.starts_with('/')) raw.remove_prefix(1);
  std::string path;
  // A NUL would cut the string short at the system calls, and ".." segments are refused before any
  // resolution.
  if (!percent_decode(raw, path) || !path.starts_with('/') ||
      path.find('\0') != std::string::npos || has_dotdot(path))
    return Opened::fail(plain(403, request));

  // A path outside the scope (a hidden one among them, asked for or
  // reached through a link) is refused the same way whether or not it exists.
  bool exists = false;
  std::string real;
  // A path that cannot be examined, for instance behind an unreadable folder, is refused with 403.
  if (!resolve(path, real, exists)) return Opened::fail(plain(403, request));
  if (!in_file_scope(request.scope, path, real)) return Opened::fail(plain(403, request));
  // Only a missing path that is in scope gets a 404.
  if (!exists) return Opened::fail(plain(404, request));

  // The kind is checked before anything is opened: opening a device or a
  // FIFO can block or act on it.
  struct stat before;
  if (::stat(real.c_str(), &before) != 0)
    return Opened::fail(plain(errno == ENOENT ? 404 : 403, request));
  if (!S_ISREG(before.st_mode)) return Opened::fail(plain(403, request));
  // O_NONBLOCK keeps the open from waiting if the path now names a FIFO. O_NOFOLLOW refuses a link
  // at the last step.
  int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Opened::fail(plain(errno == ENOENT ? 404 : 403, request));
  auto file = std::make_shared<FileHandle>(fd);
  struct stat st;
  // fstat on the open descriptor must show a regular file with the same device and inode that the
  // path's stat saw. Otherwise the path changed between the two calls, and the answer is 403.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
      st.st_ino != before.st_ino)
    return Opened::fail(plain(403, request));
  // The size comes from fstat of the opened file, not from the earlier stat.
  return Opened::ok(
      {std::move(file), std::move(real), std::move(path), static_cast<std::uint64_t>(st.st_size)});
}

HttpAnswer serve_file(const FileRequest& request) {
  // Only CORS requests get the 204 preflight; with cors false, OPTIONS falls through to 405.
  if (request.method == "OPTIONS" && request.cors) return plain(204, request);
  if (request.method != "GET" && request.method != "HEAD") return plain(405, request);
  auto opened = open_served_file(request);
  if (!opened) return std::move(opened.error);
  const std::shared_ptr<FileHandle>& file = opened->file;
  const std::uint64_t size = opened->size;
  const std::string mime(mime_for_path(opened->asked));

  HttpAnswer answer;
  std::optional<std::vector<ByteRange>> ranges;
  // Without a Range header, ranges stays nullopt and the whole file is sent with status left as
  // set by HttpAnswer.
  if (request.range) ranges = parse_ranges(*request.range, size);

  if (!ranges) {
    answer.headers = {{"Content-Type", mime}, {"Content-Length", std::to_string(size)}};
    answer.body.push_back(BodySegment{{}, file, 0, size});
  } else if (ranges->empty()) {
    answer = plain(416, request);
    answer.headers.insert(answer.headers.begin() + 1,
                          {"Content-Range", "bytes */" + std::to_string(size)});
    return answer;
  } else {
    // Cut to the answer's limit, in request order.
    std::uint64_t budget = request.max_range_answer;
    std::vector<ByteRange> kept;
    for (ByteRange r : *ranges) {
      if (budget == 0) break;
      // A length (last - first + 1) greater than the budget shortens the range to exactly budget
      // bytes.
      if (r.last - r.first >= budget) r.last = r.first + budget - 1;
      budget -= r.last - r.first + 1;
      kept.push_back(r);
    }
    auto content_range = [&](const ByteRange& r) {
      return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" +
             std::to_string(size);
    };
    answer.status = 206;
    // A single kept range is sent bare with its own Content-Range; several ranges become a
    // multipart body.
    if (kept.size() == 1) {
      const ByteRange& r = kept.front();
      answer.headers = {{"Content-Type", mime},
                        {"Content-Length", std::to_string(r.last - r.first + 1)},
                        {"Content-Range", content_range(r)}};
      answer.body.push_back(BodySegment{{}, file, r.first, r.last - r.first + 1});
    } else {
      // A fresh random boundary each time, unlikely to occur inside the file's bytes.
      std::string boundary = random_token();
      for (std::size_t i = 0; i < kept.size(); ++i) {
        const ByteRange& r = kept[i];
        // Parts after the first begin with CRLF, which ends the previous part's bytes before the
        // delimiter.
        std::string head = (i == 0 ? "--" : "\r\n--") + boundary + "\r\nContent-Type: " + mime +
                           "\r\nContent-Range: " + content_range(r) + "\r\n\r\n";
        answer.body.push_back(BodySegment{std::move(head), nullptr, 0, 0});
        answer.body.push_back(BodySegment{{}, file, r.first, r.last - r.first + 1});
      }
      answer.body.push_back(BodySegment{"\r\n--" + boundary + "--\r\n", nullptr, 0, 0});
      // Content-Length is body_length over all segments, header strings and file slices together.
      answer.headers = {{"Content-Type", "multipart/byteranges; boundary=" + boundary},
                        {"Content-Length", std::to_string(answer.body_length())}};
    }
  }
  finish_headers(answer, request);
  // HEAD keeps every header, Content-Length included, and drops the body only after it has been
  // built.
  if (request.method == "HEAD") answer.body.clear();
  return answer;
}

}  // namespace kelvara
