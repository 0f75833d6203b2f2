/*
 * Rewrites association-list text so that the given id comes first in each type's value under the
 * Default Applications and Added Associations headers. The text is split into lines, with any
 * leading byte-order mark dropped, then edited in place and joined back with "\n" after every
 * line. A section runs from its header to the next line whose trimmed text starts with '['.
 * rewrite_list_text adds missing headers and key lines. rewrite_existing_lines only edits key
 * lines that are already there.
 */
#include "defaults/mimeapps.h"

#include "defaults/text.h"

namespace kelvara::defaults {
namespace {

// This is dropped only at the very start of the text, so the first header still matches after
// trimming.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// rewrite_list_text handles both groups in this order, and rewrite_existing_lines needs a hit in
// kGroups[0] to answer anything.
constexpr std::string_view kGroups[] = {"[Default Applications]", "[Added Associations]"};

using Lines = std::vector<std::string>;

Lines lines_of(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  Lines lines;
  for (std::string_view line : split_lines(text)) lines.emplace_back(line);
  return lines;
}

std::string joined(const Lines& lines) {
  std::string out;
  // Every line gets a newline, the last one too, so non-empty output always ends in "\n".
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool starts_section(std::string_view line) {
  std::string_view t = trim_ws(line);
  // Any trimmed line that begins with '[' ends a section, including a header this code does not
  // know.
  return !t.empty() && t.front() == '[';
}

// The end of the section whose header is at `header`.
std::size_t section_end(const Lines& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && !starts_section(lines[i])) ++i;
  return i;
}

bool is_key_line(std::string_view line, const std::string& type) {
  std::size_t eq = line.find('=');
  return eq != std::string_view::npos && trim_ws(line.substr(0, eq)) == type;
}

// Puts the id first, then the old pieces in their order, dropping empty pieces and every copy of
// the id. For example, "text/plain= a;id;b" with id "id" gives "text/plain=id;a;b;". The line must
// contain '=', which is_key_line has already checked.
std::string rewritten(std::string_view line, const std::string& type, const std::string& id) {
  std::string out = type + "=" + id + ";";
  std::string_view rest = line.substr(line.find('=') + 1);
  std::size_t at = 0;
  // The <= lets the piece after the last ';' be read, and the step past the end stops the loop.
  while (at <= rest.size()) {
    std::size_t end = rest.find(';', at);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view piece = trim_ws(rest.substr(at, end - at));
    if (!piece.empty() && piece != id) out += std::string(piece) + ";";
    at = end + 1;
  }
  return out;
}

// Rewrites the first key line for `type` in each section of `header` from
// line `from` on; answers whether one was found.
bool rewrite_in_sections(Lines& lines, std::string_view header, const std::string& type,
                         const std::string& id, std::size_t from) {
  bool found = false;
  for (std::size_t h = from; h < lines.size(); ++h) {
    if (trim_ws(lines[h]) != header) continue;
    std::size_t end = section_end(lines, h);
    for (std::size_t i = h + 1; i < end; ++i) {
      if (is_key_line(lines[i], type)) {
        lines[i] = rewritten(lines[i], type, id);
        found = true;
        break;
      }
    }
    // Jumps to the section's last line, so the loop goes on at the next line that could be a
    // header.
    h = end - 1;
  }
  return found;
}

}  // namespace

std::string rewrite_list_text(std::string_view text, const std::vector<std::string>& types,
                              const std::string& id) {
  Lines lines = lines_of(text);
  for (std::string_view header : kGroups) {
    for (const std::string& type : types) {
      // The header is looked up again for each type, because an earlier type may have appended it
      // or inserted lines before it.
      std::size_t h = 0;
      while (h < lines.size() && trim_ws(lines[h]) != header) ++h;
      if (h == lines.size()) {
        // A blank line is put before a new header unless the text already ends blank.
        if (!lines.empty() && !trim_ws(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back(header);
        h = lines.size() - 1;
      }
      std::size_t end = section_end(lines, h);
      std::size_t key = end, last = h;
      for (std::size_t i = h + 1; i < end; ++i) {
        // Only the first matching key in the section is used. `last` follows the final non-blank
        // line, so an inserted key goes before any trailing blank lines.
        if (key == end && is_key_line(lines[i], type)) key = i;
        if (!trim_ws(lines[i]).empty()) last = i;
      }
      if (key != end) {
        lines[key] = rewritten(lines[key], type, id);
      } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), type + "=" + id + ";");
        // The insertion moved the section end down by one line, and the search of later groups
        // must start after it.
        ++end;
      }
      // GLib takes a later group of the same name over the first.
      rewrite_in_sections(lines, header, type, id, end);
    }
  }
  return joined(lines);
}

std::optional<std::string> rewrite_existing_lines(std::string_view text,
                                                  const std::vector<std::string>& types,
                                                  const std::string& id) {
  Lines lines = lines_of(text);
  bool any_default = false;
  for (const std::string& type : types) {
    // Only Default Applications hits decide the result; Added Associations lines are still
    // rewritten whenever they exist.
    any_default |= rewrite_in_sections(lines, kGroups[0], type, id, 0);
    rewrite_in_sections(lines, kGroups[1], type, id, 0);
  }
  if (!any_default) return std::nullopt;
  return joined(lines);
}

}  // namespace kelvara::defaults
