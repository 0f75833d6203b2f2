/*
 * UTF-8 helpers that walk text one scalar value at a time and never fail. `decode_at` reads one
 * value and its byte length, and trimming, cutting and counting all step by that length, so each
 * ill-formed byte counts as one character.
 */
#include "reports/outgoing_text.h"

namespace kelvara::reports {

bool is_white_space(char32_t c) {
  // Together with the switch below, this is the Unicode White_Space property.
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  switch (c) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

char32_t decode_at(std::string_view text, std::size_t i, std::size_t* length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
  // continuation byte or 0xF8 and above gives 0.
  std::size_t n = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  // A sequence cut short by the end of the text also falls back to one byte.
  if (n == 0 || i + n > text.size()) {
    *length = 1;
    return lead;
  }
  char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t k = 1; k < n; ++k) {
    // Example: "é" is C3 A9, giving n = 2 and c = (0x03 << 6) | 0x29 = 0xE9; a non-continuation
    // byte instead makes the lead decode alone.
    if ((byte(i + k) & 0xC0) != 0x80) {
      *length = 1;
      return lead;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  *length = n;
  return c;
}

// Text that is all white space gives start == end and an empty view.
std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t n = 0;
    if (!is_white_space(decode_at(text, start, &n))) break;
    start += n;
  }
  std::size_t end = start;  // end of the last non-space scalar value
  for (std::size_t i = start; i < text.size();) {
    std::size_t n = 0;
    const bool space = is_white_space(decode_at(text, i, &n));
    i += n;
    if (!space) end = i;
  }
  return text.substr(start, end - start);
}

// Cuts only at value boundaries, so no multi-byte sequence is split; a count of 0 gives an empty
// string.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
    std::size_t n = 0;
    decode_at(text, i, &n);
    i += n;
  }
  return std::string(text.substr(0, i));
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t n = 0;
    decode_at(text, i, &n);
    i += n;
  }
  return count;
}

}  // namespace kelvara::reports
