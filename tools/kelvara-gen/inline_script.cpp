/*
 * Finds the bodies of inline <script> elements with a small hand scanner rather than a full HTML
 * parser. inline_scripts goes from one '<' to the next and skips comments. It matches a
 * case-insensitive <script open tag, finds its '>' with quotes respected, and keeps the text up to
 * the next </script unless the tag's attributes name src. normalise_newlines converts line endings
 * so the kept text matches what is hashed.
 */
#include "inline_script.h"

#include <cctype>

namespace kgen {
namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// needle must already be lower case; only hay is folded.
size_t find_nocase(std::string_view hay, std::string_view needle, size_t from) {
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lower(hay[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the attributes of an open tag name "src".
bool has_src(std::string_view attrs) {
  // Each pass skips spaces and slashes, reads one attribute name, then skips an optional value,
  // quoted or bare. For example, ` defer type="module"` yields defer and type and answers false.
  size_t i = 0;
  while (i < attrs.size()) {
    while (i < attrs.size() && (is_space(attrs[i]) || attrs[i] == '/')) ++i;
    size_t start = i;
    while (i < attrs.size() && !is_space(attrs[i]) && attrs[i] != '=' && attrs[i] != '/') ++i;
    std::string name;
    for (size_t k = start; k < i; ++k) name += lower(attrs[k]);
    if (name == "src") return true;
    while (i < attrs.size() && is_space(attrs[i])) ++i;
    if (i < attrs.size() && attrs[i] == '=') {
      ++i;
      while (i < attrs.size() && is_space(attrs[i])) ++i;
      if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
        char q = attrs[i++];
        while (i < attrs.size() && attrs[i] != q) ++i;
        // Steps past the closing quote; with an unclosed quote i goes past the end and the loop
        // stops.
        ++i;
      } else {
        while (i < attrs.size() && !is_space(attrs[i])) ++i;
      }
    }
    // A stray character such as a lone '=' reads as an empty name; stepping one on keeps the loop
    // from stalling.
    if (start == i) ++i;
  }
  return false;
}

// End of an open tag starting at `from` (the '>'), quotes respected.
size_t tag_end(std::string_view html, size_t from) {
  char quote = 0;
  for (size_t i = from; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < html.size()) {
    size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) break;
    if (html.substr(lt, 4) == "<!--") {
      size_t end = html.find("-->", lt + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    // The character after <script must end the name: a space, '>' or '/'. So <scripts or <script-x
    // is skipped and the scan moves on by one character.
    if (find_nocase(html, "<script", lt) != lt ||
        (lt + 7 < html.size() && !is_space(html[lt + 7]) && html[lt + 7] != '>' &&
         html[lt + 7] != '/')) {
      i = lt + 1;
      continue;
    }
    size_t gt = tag_end(html, lt + 7);
    // An open tag that never closes ends the scan; the scripts found so far are still returned.
    if (gt == std::string_view::npos) break;
    size_t close = find_nocase(html, "</script", gt + 1);
    // A script without a closing tag runs to the end of the text.
    if (close == std::string_view::npos) close = html.size();
    if (!has_src(html.substr(lt + 7, gt - (lt + 7))))
      out.emplace_back(html.substr(gt + 1, close - (gt + 1)));
    // Scanning resumes at the closing tag, so a '<' inside a script body is never taken for a tag.
    i = close;
  }
  return out;
}

std::string normalise_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A CRLF pair becomes one LF: "a\r\nb" gives "a\nb", and "a\rb" gives "a\nb" as well.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kgen
