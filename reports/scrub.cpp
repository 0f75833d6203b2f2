/*
 * Removes personal paths and names from text before it leaves the machine. `scrub` collects
 * needle/placeholder pairs: each given path, its folder, file name and stem, plus the home folder
 * and user name. It replaces the longest needles first. `replace_path_runs` then swaps path-like
 * runs for "<path>", and `scrub_path_words` replaces any space-separated word that still looks
 * like a path.
 */
#include "reports/scrub.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "reports/outgoing_text.h"
#include "reports/path_runs.h"

namespace kelvara::reports {
namespace {

using Pair = std::pair<std::string, std::string_view>;  // needle, placeholder

constexpr std::array<std::string_view, 6> kPlaceholders = {"<path>", "<folder>", "<file>",
                                                           "<name>", "<home>",   "<user>"};

// A '/'-separated path cut into its parts: the last component and the
// folder before it. Repeated separators and "." after the start are skipped.
struct PathParts {
  enum class Last { None, Root, CurDir, ParentDir, Normal } last = Last::None;
  std::string_view name;    // the last component when Normal
  std::string_view folder;  // text before the separator(s) ahead of it
};

// Example: "/home/ann/notes.txt" yields components "/", "home", "ann" and "notes.txt", so the name
// is "notes.txt" and the folder is "/home/ann"; a "." is dropped unless it starts the path.
PathParts split_path(std::string_view path) {
  struct Component {
    std::size_t start, end;
  };
  std::vector<Component> components;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    components.push_back({0, 1});
    while (i < path.size() && path[i] == '/') ++i;
  }
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (!part.empty() && !(part == "." && i != 0)) components.push_back({i, end});
    i = end + 1;
  }
  PathParts parts;
  if (components.empty()) return parts;
  const Component last = components.back();
  std::string_view text = path.substr(last.start, last.end - last.start);
  // Only a path made of nothing but slashes ends at the root.
  if (last.start == 0 && text == "/") {
    parts.last = PathParts::Last::Root;
    return parts;
  }
  parts.last = text == "."    ? PathParts::Last::CurDir
               : text == ".." ? PathParts::Last::ParentDir
                              : PathParts::Last::Normal;
  if (parts.last == PathParts::Last::Normal) parts.name = text;
  // With a single component the folder is empty.
  std::size_t folder_end = components.size() > 1 ? components[components.size() - 2].end : 0;
  parts.folder = path.substr(0, folder_end);
  return parts;
}

// A leading dot keeps the whole name (".bashrc"), and only the last dot splits ("a.tar.gz" gives
// "a.tar").
std::string_view stem_of(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

void add_path_parts(std::vector<Pair>& pairs, std::string_view path) {
  const PathParts parts = split_path(path);
  if (parts.last == PathParts::Last::None || parts.last == PathParts::Last::Root) return;
  // A folder needs two bytes or more, so "/x" with folder "/" adds no folder pair.
  if (parts.folder.size() >= 2) pairs.emplace_back(std::string(parts.folder), "<folder>");
  if (parts.last != PathParts::Last::Normal) return;
  pairs.emplace_back(std::string(parts.name), "<file>");
  std::string_view stem = stem_of(parts.name);
  if (char_count(stem) > 3) pairs.emplace_back(std::string(stem), "<name>");
}

// Without trailing separators, so "/home/ann/" matches as "/home/ann".
std::optional<std::string> home_folder() {
  const char* home = getenv("HOME");
  if (!home) home = getenv("USERPROFILE");
  if (!home) return std::nullopt;
  std::string folder = decode_lossy(home);
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

void add_home(std::vector<Pair>& pairs) {
  std::optional<std::string> home = home_folder();
  if (!home) return;
  const PathParts parts = split_path(*home);
  // Nothing is added when home is the root or its last component is two bytes or fewer.
  if (parts.last != PathParts::Last::Normal || parts.name.size() <= 2) return;
  std::string user(parts.name);
  pairs.emplace_back(*home, "<home>");
  pairs.emplace_back(std::move(user), "<user>");
}

// Replaces non-overlapping matches from left to right.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(needle, from)) != std::string_view::npos;
       from = at + needle.size()) {
    out.append(text.substr(from, at - from));
    out.append(with);
  }
  out.append(text.substr(from));
  return out;
}

// A word is a path when it holds two separators and is not a placeholder's
// own text, or when a placeholder inside it goes on into more path.
bool is_path_word(std::string_view word) {
  std::size_t separators = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '/' || word[i] == '\\') {
      ++separators;
    } else if (word[i] == '%' && i + 2 < word.size() &&
               (word[i + 1] == '2' || word[i + 1] == '5') &&
               ((word[i + 2] | 0x20) == (word[i + 1] == '2' ? 'f' : 'c'))) {
      ++separators;  // %2F, %5C
      i += 2;
    }
  }
  // Example: "a/b/c" holds two separators and counts as a path, while "and/or" holds only one.
  if (separators >= 2 && !word.starts_with('<')) return true;
  for (std::string_view placeholder : kPlaceholders) {
    for (std::size_t at = word.find(placeholder); at != std::string_view::npos;
         at = word.find(placeholder, at + 1)) {
      std::size_t next = at + placeholder.size();
      // The placeholder needs a separator and at least one more byte after it: "<home>/x" passes,
      // "<home>/" does not.
      if (next + 1 < word.size() && (word[next] == '/' || word[next] == '\\')) return true;
    }
  }
  return false;
}

std::string scrub_path_words(std::string_view text) {
  std::string out;
  std::size_t piece = 0;
  // `piece` marks the start of the current word; a path word becomes "<path>" and the white space
  // that ended it is kept.
  const auto finish = [&](std::size_t word_end, std::size_t piece_end) {
    std::string_view word = text.substr(piece, word_end - piece);
    if (is_path_word(word)) {
      out.append("<path>");
      out.append(text.substr(word_end, piece_end - word_end));
    } else {
      out.append(text.substr(piece, piece_end - piece));
    }
    piece = piece_end;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    const bool space = is_white_space(decode_at(text, i, &n));
    if (space) finish(i, i + n);
    i += n;
  }
  // Handles a last word with no white space after it.
  if (piece < text.size()) finish(text.size(), text.size());
  return out;
}

}  // namespace

std::string scrub(std::string_view text, const std::vector<std::string>& paths) {
  std::vector<Pair> pairs;
  for (const std::string& path : paths) pairs.emplace_back(path, "<path>");
  for (const std::string& path : paths) add_path_parts(pairs, path);
  add_home(pairs);
  // Longest first, so "/home/ann/notes.txt" goes before "/home/ann" or "notes.txt"; the stable
  // sort keeps whole paths ahead of parts of equal length.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.first.size() > b.first.size(); });
  std::string current(text);
  for (const auto& [needle, placeholder] : pairs)
    if (!needle.empty()) current = replace_all(current, needle, placeholder);
  // `home_folder` is read again so runs starting with "~" or "<home>" can be checked on disk.
  return scrub_path_words(replace_path_runs(current, home_folder()));
}

}  // namespace kelvara::reports
