/*
 * Turns the x-name header into a file name for a saved part. name_from_header accepts only visible
 * ASCII and tabs, percent-decodes the value and reads the bytes lossily as UTF-8. clean_part_name
 * then reduces the result to one trimmed component without dropped characters, cut to a byte
 * limit. save_part_command calls the first and PartsFolder::save the second.
 */
#include "docs/part_name.h"

#include "base/code_points.h"
#include "base/utf8.h"

namespace kelvara::docs {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Marks, embeddings, overrides and isolates reorder what follows them.
bool bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool dropped(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || bidi_control(c)) return true;
  switch (c) {
    case '"':
    case '*':
    case ':':
    case '<':
    case '>':
    case '?':
    case '|':
      return true;
    default:
      return false;
  }
}

// The longest start of text within max bytes that ends on a character.
std::string_view utf8_start(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// At most kMaxNameBytes, the one a file system allows; the extension stays
// when it is short enough to keep.
std::string fit_name(std::string name) {
  constexpr std::size_t kMaxNameBytes = 255, kMaxExtensionBytes = 32;
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t dot = name.rfind('.');
  std::string_view ext;
  // An extension longer than 32 bytes, dot included, or a leading-dot name, counts as stem and may
  // be cut.
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes)
    ext = std::string_view(name).substr(dot);
  std::string_view stem = std::string_view(name).substr(0, name.size() - ext.size());
  // Example: a 300-byte name ending in ".pdf" keeps 251 bytes of stem plus ".pdf", 255 in all.
  return std::string(utf8_start(stem, kMaxNameBytes - ext.size())) + std::string(ext);
}

}  // namespace

std::string name_from_header(const std::string* value) {
  if (!value) return "";
  for (char c : *value)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return "";
  const std::string& in = *value;
  std::string bytes;
  bytes.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A "%" is decoded only when two characters follow it and both are hex digits; otherwise it is
    // kept as is.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += in[i];
  }
  return decode_lossy(std::move(bytes));
}

std::string clean_part_name(std::string_view decoded) {
  // Both "/" and "\" count as separators, so only the text after the last one is kept.
  std::size_t slash = decoded.find_last_of("/\\");
  if (slash != std::string_view::npos) decoded.remove_prefix(slash + 1);
  std::u32string cps = code_points(decoded);
  std::size_t begin = 0, end = cps.size();
  while (begin < end && white_space(cps[begin])) ++begin;
  while (end > begin && white_space(cps[end - 1])) --end;
  std::string out;
  bool only_dots = true;
  for (std::size_t i = begin; i < end; ++i) {
    if (dropped(cps[i])) continue;
    if (cps[i] != '.') only_dots = false;
    append_utf8(out, cps[i]);
  }
  // A result of only full stops, such as ".." or "...", becomes "file", so the name cannot refer
  // to the folder or its parent.
  if (out.empty() || only_dots) return "file";
  return fit_name(std::move(out));
}

}  // namespace kelvara::docs
