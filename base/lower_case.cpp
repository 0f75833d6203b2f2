/*
 * Lower-cases UTF-8 text one code point at a time with GLib's simple mapping, plus two special
 * cases. U+0130 becomes "i" and U+0307. Capital sigma becomes U+03C2 when final_sigma finds a
 * cased character before it and none after it, skipping case-ignorable characters in both
 * directions.
 */
#include "base/lower_case.h"

#include <glib.h>

#include "base/code_points.h"

namespace kelvara {
namespace {

bool cased(char32_t c) {
  return g_unichar_isupper(c) || g_unichar_islower(c) || g_unichar_istitle(c);
}

bool case_ignorable(char32_t c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
      return true;
    default:
      break;
  }
  static constexpr char32_t mid[] = {0x27,   0x2E,   0x3A,   0xB7,   0x387,  0x55F,
                                     0x5F4,  0x2018, 0x2019, 0x2024, 0x2027, 0xFE13,
                                     0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
  for (char32_t m : mid)
    if (c == m) return true;
  return false;
}

// A cased letter before it and none after it, skipping case-ignorables.
bool final_sigma(const std::u32string& text, std::size_t at) {
  std::size_t i = at;
  bool before = false;
  // Walks back to the nearest character that is not case-ignorable. At the start of the text,
  // before stays false, so a lone capital sigma maps to the ordinary small sigma.
  while (i-- > 0) {
    if (case_ignorable(text[i])) continue;
    before = cased(text[i]);
    break;
  }
  if (!before) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (case_ignorable(text[k])) continue;
    return !cased(text[k]);
  }
  // Only case-ignorables, or nothing, after the sigma counts as the end of a word.
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::u32string cps = code_points(text);
  std::string out;
  // U+0130 takes two bytes but becomes three, so the output can be longer than the input.
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (c == 0x130) {
      out += 'i';
      append_utf8(out, 0x307);
    } else if (c == 0x3A3 && final_sigma(cps, i)) {
      append_utf8(out, 0x3C2);
    } else {
      append_utf8(out, g_unichar_tolower(c));
    }
  }
  return out;
}

}  // namespace kelvara
