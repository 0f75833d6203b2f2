#include "reports/path_runs.h"

#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <vector>

#include "reports/outgoing_text.h"

namespace kelvara::reports {
namespace {

constexpr std::array<std::string_view, 6> kPlaceholders = {"<path>", "<folder>", "<file>",
                                                           "<name>", "<home>",   "<user>"};

// Looking a name up on disk only ever shortens a run; past this many
// look-ups in one text, runs reach their limit.
constexpr int kMaxLookups = 256;

std::size_t placeholder_at(std::string_view t, std::size_t i) {
  for (std::string_view p : kPlaceholders)
    if (t.substr(i, p.size()) == p) return p.size();
  return 0;
}

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// '/', '\\' or their escapes "%2F", "%5C" in either case: the length of the
// separator at i, else 0.
std::size_t separator_at(std::string_view t, std::size_t i) {
  if (i >= t.size()) return 0;
  if (t[i] == '/' || t[i] == '\\') return 1;
  if (t[i] == '%' && i + 2 < t.size() &&
      ((t[i + 1] == '2' && (t[i + 2] | 0x20) == 'f') ||
       (t[i + 1] == '5' && (t[i + 2] | 0x20) == 'c')))
    return 3;
  return 0;
}

bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Quotes and brackets end a run.
bool ends_run(char32_t c) {
  switch (c) {
    case '"':
    case '\'':
    case '`':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '<':
    case '>':
    case 0x00AB:
    case 0x00BB:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2039:
    case 0x203A:
      return true;
    default:
      return false;
  }
}

// Start of the scalar value that ends at i (i > 0); an ill-formed byte is one.
std::size_t previous_start(std::string_view t, std::size_t i) {
  std::size_t start = i - 1;
  while (start > 0 && i - start < 4 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80)
    --start;
  std::size_t n = 0;
  decode_at(t, start, &n);
  return start + n == i ? start : i - 1;
}

bool word_char(char32_t c) {
  if (c >= 0x80) return !is_white_space(c);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-' || c == '.' || c == '~' || c == '%';
}

// No word runs into position i (a percent escape counts as a boundary).
bool boundary(std::string_view t, std::size_t i) {
  if (i == 0) return true;
  if (i >= 3 && t[i - 3] == '%' && hex_digit(t[i - 2]) && hex_digit(t[i - 1])) return true;
  std::size_t n = 0;
  return !word_char(decode_at(t, previous_start(t, i), &n));
}

bool scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

struct Start {
  std::size_t begin;       // where the replacement begins
  std::size_t marker_end;  // after the first separator
  bool needs_second;       // a bare "/" or "%2F" needs another separator
};

// A "//" after "scheme:" takes the scheme into the run.
std::size_t scheme_start(std::string_view t, std::size_t i, std::size_t floor) {
  if (i < 2 || t[i - 1] != ':' || i + 1 >= t.size() || t[i + 1] != '/') return i;
  std::size_t k = i - 1;
  while (k > floor && scheme_char(t[k - 1])) --k;
  return k < i - 1 && letter(t[k]) && boundary(t, k) ? k : i;
}

std::optional<Start> start_at(std::string_view t, std::size_t i, std::size_t floor) {
  if (std::size_t p = placeholder_at(t, i)) {
    if (std::size_t s = separator_at(t, i + p)) return Start{i, i + p + s, false};
    return std::nullopt;
  }
  if (t[i] == '~' && boundary(t, i)) {
    if (std::size_t s = separator_at(t, i + 1)) return Start{i, i + 1 + s, false};
    return std::nullopt;
  }
  if (letter(t[i]) && i + 1 < t.size() && t[i + 1] == ':' && boundary(t, i)) {  // C:\ or C:/
    if (std::size_t s = separator_at(t, i + 2)) return Start{i, i + 2 + s, false};
    return std::nullopt;
  }
  std::size_t s = separator_at(t, i);
  if (s == 0 || !boundary(t, i)) return std::nullopt;
  return Start{scheme_start(t, i, floor), i + s, true};
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) && hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Whether the run's text so far is the name of something on disk.
bool names_an_entry(std::string_view run, const std::optional<std::string>& home) {
  if (run.size() >= PATH_MAX) return false;
  std::string path;
  if (run.starts_with("~") || run.starts_with("<home>")) {
    if (!home || home->empty()) return false;
    path = *home + std::string(run.substr(run.starts_with("~") ? 1 : 6));
  } else if (run.size() > 7 && (run.substr(0, 7) == "file://" || run.substr(0, 7) == "FILE://")) {
    path = run.substr(7);
  } else {
    path = run;
  }
  path = percent_decoded(path);
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
  for (std::string_view p : kPlaceholders)
    if (path.find(p) != std::string::npos) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

struct Separator {
  std::size_t at;
  bool inner;  // inside a word, so part of the same path
};

class Runs {
 public:
  Runs(std::string_view text, const std::optional<std::string>& home) : t_(text), home_(home) {}

  // The run at i, as [begin, end), or nothing.
  std::optional<std::pair<std::size_t, std::size_t>> at(std::size_t i, std::size_t floor) {
    std::optional<Start> start = start_at(t_, i, floor);
    if (!start || start->marker_end >= t_.size()) return std::nullopt;
    std::size_t n = 0;
    const char32_t next = decode_at(t_, start->marker_end, &n);
    if (is_white_space(next) || (ends_run(next) && !placeholder_at(t_, start->marker_end)))
      return std::nullopt;

    std::size_t limit = start->marker_end;
    std::vector<Separator> separators;
    while (limit < t_.size()) {
      if (std::size_t p = placeholder_at(t_, limit)) {
        limit += p;
        continue;
      }
      if (std::size_t s = separator_at(t_, limit)) {
        const bool tilde = t_[limit - 1] == '~' && boundary(t_, limit - 1);
        separators.push_back({limit, !boundary(t_, limit) && !tilde});
        limit += s;
        continue;
      }
      if (ends_run(decode_at(t_, limit, &n))) break;
      limit += n;
    }
    while (limit > start->marker_end) {
      const std::size_t before = previous_start(t_, limit);
      if (!is_white_space(decode_at(t_, before, &n))) break;
      limit = before;
    }
    while (!separators.empty() && separators.back().at >= limit) separators.pop_back();
    if (start->needs_second && separators.empty()) return std::nullopt;
    return std::make_pair(start->begin,
                          shortest_end(start->begin, start->marker_end, limit, separators));
  }

 private:
  // No more of this path after `end`: the next separator, if any, begins a
  // path of its own.
  static bool path_ends(std::size_t end, const std::vector<Separator>& separators) {
    auto next = std::lower_bound(separators.begin(), separators.end(), end,
                                 [](const Separator& s, std::size_t at) { return s.at < at; });
    return next == separators.end() || !next->inner;
  }

  // The longest end before white space (or before the punctuation ahead of
  // it) that names an entry on disk and is followed by no more path; the
  // limit when there is none.
  std::size_t shortest_end(std::size_t begin, std::size_t marker_end, std::size_t limit,
                           const std::vector<Separator>& separators) {
    std::vector<std::size_t> ends;
    for (std::size_t i = marker_end; i < limit;) {
      std::size_t n = 0;
      const bool space = is_white_space(decode_at(t_, i, &n));
      if (space && i > marker_end && !is_white_space(decode_at(t_, previous_start(t_, i), &n)))
        ends.push_back(i);
      decode_at(t_, i, &n);
      i += n;
    }
    ends.push_back(limit);
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
      std::size_t bare = *it;
      while (bare > marker_end &&
             std::string_view(".,:;!?").find(t_[bare - 1]) != std::string_view::npos)
        --bare;
      for (std::size_t end : {*it, bare}) {
        if (end == limit || end <= marker_end || end - begin >= PATH_MAX ||
            !path_ends(end, separators))
          continue;
        if (lookups_ >= kMaxLookups) return limit;
        ++lookups_;
        if (names_an_entry(t_.substr(begin, end - begin), home_)) return end;
      }
    }
    return limit;
  }

  std::string_view t_;
  const std::optional<std::string>& home_;
  int lookups_ = 0;
};

}  // namespace

std::string replace_path_runs(std::string_view text, const std::optional<std::string>& home) {
  Runs runs(text, home);
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (auto run = runs.at(i, copied)) {
      out.append(text.substr(copied, run->first - copied));
      out.append("<path>");
      i = copied = run->second;
      continue;
    }
    std::size_t n = placeholder_at(text, i);
    if (n == 0) decode_at(text, i, &n);
    i += n;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace kelvara::reports
