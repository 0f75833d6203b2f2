/*
 * Spells strings as C++ literals. cpp_quoted escapes byte by byte, while exact_literal prefers a
 * raw string literal and falls back to cpp_quoted when the text holds CR or NUL.
 */
#include "cpp_literal.h"

#include <cstdio>

namespace kgen {

std::string cpp_quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '?') {
      out += "\\?";  // no trigraphs
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      char buf[8];
      // Always three octal digits, so a following digit cannot extend the escape: byte 1 then '7'
      // stays \001 then 7.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string exact_literal(std::string_view text) {
  if (text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos)
    return cpp_quoted(text);
  std::string delim = "kv";
  // Tries kv, then kv0, kv1 and so on until )delim" no longer occurs in the text.
  for (int n = 0; text.find(")" + delim + "\"") != std::string_view::npos; ++n)
    delim = "kv" + std::to_string(n);
  std::string out = "R\"" + delim + "(";
  out += text;
  out += ")" + delim + "\"";
  return out;
}

}  // namespace kgen
