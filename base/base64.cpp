/*
 * Decodes standard Base64 strictly. decode_base64 first checks the whole text: every character
 * before the first '=' must be in the alphabet, everything after it must be '=', and the padding
 * must exactly complete the last group of four. Only then does it pack six bits per symbol into
 * bytes, and it finally refuses a last symbol whose unused low bits are not zero. Every failure
 * goes through fail, which writes the message into *error and answers nullopt, so error must be a
 * valid pointer on every call.
 */
#include "base/base64.h"

#include <cstdint>

namespace kelvara {
namespace {

// Gives the 6-bit value, 0 to 63, of a standard-alphabet symbol. Anything else gives -1, including
// '=' and the URL-safe '-' and '_'.
int symbol_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::optional<ByteString> fail(std::string* error, std::string text) {
  *error = std::move(text);
  return std::nullopt;
}

std::string bad_symbol(const char* what, std::size_t offset, unsigned char c) {
  return std::string(what) + " " + std::to_string(c) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::optional<ByteString> decode_base64(std::string_view text, std::string* error) {
  const std::size_t pad = text.find('=');
  const std::size_t symbols = pad == std::string_view::npos ? text.size() : pad;
  for (std::size_t i = 0; i < symbols; ++i)
    if (symbol_value(text[i]) < 0) return fail(error, bad_symbol("Invalid symbol", i, text[i]));
  if (pad != std::string_view::npos) {
    // Padding may start only at the third or fourth position of a group. A pad % 4 of 0 or 1 would
    // leave a group with no symbols or with one.
    if (pad % 4 < 2) return fail(error, bad_symbol("Invalid symbol", pad, '='));
    for (std::size_t i = pad; i < text.size(); ++i)
      if (text[i] != '=') return fail(error, bad_symbol("Invalid symbol", pad, '='));
  }
  const std::size_t leftover = symbols % 4;
  if (leftover == 1) return fail(error, "Invalid input length");
  const std::size_t padding = text.size() - symbols;
  // For example, "QQ==" has symbols 2, leftover 2 and padding 2, so it is accepted; "QQ" without
  // padding and "QQ=" are refused.
  if ((leftover == 0 && padding != 0) || (leftover != 0 && padding != 4 - leftover))
    return fail(error, "Invalid padding");

  ByteString out;
  // Room for every full group plus the one or two bytes of a partial group.
  out.reserve(symbols / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    bits = (bits << 6) | static_cast<std::uint32_t>(symbol_value(text[i]));
    if (++count == 4) {
      out.push_back(static_cast<unsigned char>(bits >> 16));
      out.push_back(static_cast<unsigned char>(bits >> 8));
      out.push_back(static_cast<unsigned char>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count > 0) {
    // 2 symbols carry one byte and 4 spare bits, 3 carry two bytes and 2.
    const int spare = count == 2 ? 4 : 2;
    // For "QQ==", bits is 16<<6|16 = 0x410; its low 4 bits are zero, and shifting gives 0x41. For
    // "QR==", bits is 0x411, so it is refused as a non-canonical encoding of the same byte.
    if (bits & ((1u << spare) - 1))
      return fail(error, bad_symbol("Invalid last symbol", symbols - 1, text[symbols - 1]));
    bits >>= spare;
    if (count == 3) out.push_back(static_cast<unsigned char>(bits >> 8));
    out.push_back(static_cast<unsigned char>(bits));
  }
  return out;
}

}  // namespace kelvara
