/*
 * Text helpers built around space_at, which measures one Unicode White_Space character straight
 * from its UTF-8 bytes. trim_ws uses it forwards, and backwards through space_before. split_lines
 * and trim_ws return views into their input, so the input must outlive the result. read_text_file
 * reads a whole regular file under a size cap and checks that it is UTF-8, and components backs
 * the path comparison.
 */
#include "defaults/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/utf8.h"

namespace kelvara::defaults {

std::size_t space_at(std::string_view s, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must give at < s.size(), because u(at) is read at once.
  std::size_t left = s.size() - at;
  unsigned char c = u(at);
  // Longer characters are matched by their exact bytes, so a malformed sequence is never taken as
  // a space.
  if ((c >= 0x09 && c <= 0x0d) || c == 0x20) return 1;
  if (c == 0xc2 && left >= 2 && (u(at + 1) == 0x85 || u(at + 1) == 0xa0)) return 2;
  if (left < 3) return 0;
  unsigned char c1 = u(at + 1), c2 = u(at + 2);
  if (c == 0xe1 && c1 == 0x9a && c2 == 0x80) return 3;  // U+1680
  // U+2000-200A, U+2028, U+2029, U+202F
  if (c == 0xe2 && c1 == 0x80 &&
      ((c2 >= 0x80 && c2 <= 0x8a) || c2 == 0xa8 || c2 == 0xa9 || c2 == 0xaf))
    return 3;
  if (c == 0xe2 && c1 == 0x81 && c2 == 0x9f) return 3;  // U+205F
  if (c == 0xe3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  return 0;
}

namespace {

// Length of the White_Space character ending just before `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  // Tries lengths 1 to 3 and takes the first character that ends exactly at `end`.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len)
    if (space_at(s, end - len) == len) return len;
  return 0;
}

std::vector<std::string_view> components(std::string_view p) {
  std::vector<std::string_view> out;
  if (!p.empty() && p[0] == '/') out.push_back("/");
  std::size_t at = 0;
  while (at <= p.size()) {
    std::size_t end = p.find('/', at);
    if (end == std::string_view::npos) end = p.size();
    std::string_view piece = p.substr(at, end - at);
    // Empty pieces from repeated or trailing slashes are dropped. "." is dropped unless it comes
    // first, so "a/./b" equals "a/b" while "./a" and "a" differ.
    if (!piece.empty() && (piece != "." || out.empty())) out.push_back(piece);
    at = end + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  // With < rather than <=, text ending in "\n" gets no empty last line; "a\n\nb" gives "a", "" and
  // "b".
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    bool ended = end != std::string_view::npos;
    if (!ended) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // A '\r' is removed only before a '\n', so an unterminated last line keeps its '\r'.
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string_view trim_ws(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end) {
    std::size_t n = space_at(text, start);
    if (n == 0) break;
    start += n;
  }
  while (end > start) {
    std::size_t n = space_before(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(start, end - start);
}

Result<std::string, int> read_text_file(const std::string& path, std::size_t limit) {
  using R = Result<std::string, int>;
  if (path.find('\0') != std::string::npos) return R::fail(EINVAL);
  // O_NONBLOCK stops the open from waiting on a FIFO that has no writer, and the fstat check then
  // rejects anything that is not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return R::fail(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return R::fail(err);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return R::fail(err);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // The check comes after each chunk, so up to one buffer past the limit can be read before
    // EFBIG.
    if (text.size() > limit) {
      ::close(fd);
      return R::fail(EFBIG);
    }
  }
  ::close(fd);
  // kNotUtf8 is -1, outside the positive errno values, so callers can tell the two failures apart.
  if (!valid_utf8(text)) return R::fail(kNotUtf8);
  return R::ok(std::move(text));
}

bool path_components_equal(std::string_view a, std::string_view b) {
  return components(a) == components(b);
}

std::string join_path(const std::string& folder, std::string_view name) {
  // An empty folder gives just the name, so join_path("", "x") is "x" and not "/x".
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

}  // namespace kelvara::defaults
