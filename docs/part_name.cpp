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

bool dropped(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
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

}  // namespace

std::string name_from_header(const std::string* value) {
  if (!value) return "";
  for (char c : *value)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return "";
  const std::string& in = *value;
  std::string bytes;
  bytes.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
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
  if (out.empty() || only_dots) return "file";
  return out;
}

}  // namespace kelvara::docs
