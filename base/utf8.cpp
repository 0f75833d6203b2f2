/*
 * Checks UTF-8 and repairs invalid bytes. valid_utf8 and decode_lossy both skip ASCII runs with
 * skip_ascii and pass each other sequence to next, which checks the lead byte and the allowed
 * range of each continuation byte. decode_lossy returns valid input as it came. Otherwise it
 * copies the valid prefix and then writes one U+FFFD for each ill-formed run that next reports.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvara {
namespace {

struct Step {
  std::size_t length;  // bytes consumed
  bool valid;
};

// The well-formed sequence at text[i], or the longest prefix of one.
Step next(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return {1, true};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  // C0, C1 and F5 to FF never start a sequence. E0, ED, F0 and F4 narrow the second byte's range,
  // ruling out overlong forms, surrogates and values above U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    // A missing or out-of-range byte ends the run at k bytes, so that byte is read again as a new
    // start. For E2 82 41 the run is 2 bytes, giving one U+FFFD and then 'A'.
    if (i + k >= text.size()) return {k, false};
    unsigned char d = static_cast<unsigned char>(text[i + k]);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (d < min || d > max) return {k, false};
  }
  // After the loop k is need + 1, the full length of the sequence.
  return {k, true};
}

// The end of the run of ASCII bytes from i, eight at a time.
std::size_t skip_ascii(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A word with any top bit set stops the 8-byte scan, and the byte loop after it finds the
    // exact position.
    if (word & kHigh) break;
    i += 8;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool valid_utf8(std::string_view text) {
  for (std::size_t i = skip_ascii(text, 0); i < text.size(); i = skip_ascii(text, i)) {
    Step step = next(text, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string decode_lossy(std::string bytes) {
  std::string_view text(bytes);
  std::size_t i = 0;
  Step step{0, true};
  while ((i = skip_ascii(text, i)) < text.size() && (step = next(text, i)).valid) i += step.length;
  if (i == text.size()) return bytes;

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  out.append(text.substr(0, i));
  while (i < text.size()) {
    step = next(text, i);
    if (step.valid)
      out.append(text.substr(i, step.length));
    else
      out += "\xEF\xBF\xBD";
    i += step.length;
  }
  return out;
}

}  // namespace kelvara
