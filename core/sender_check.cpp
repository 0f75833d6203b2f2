/*
 * Produces 16 bytes from getrandom as 32 hex digits. Compares two strings without stopping at the
 * first differing byte. Tests whether an address starts with the page origin.
 */
#include "core/sender_check.h"

#include <errno.h>
#include <sys/random.h>

#include "core/fatal.h"

namespace kelvara {

std::string random_token() {
  unsigned char bytes[16];
  std::size_t done = 0;
  while (done < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + done, sizeof bytes - done, 0);
    if (n < 0) {
      // A signal interrupted the call; the loop retries and keeps the bytes already filled.
      if (errno == EINTR) continue;
      fatal("the system gave no random bytes");
    }
    done += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

bool tokens_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Every byte difference is ORed in, so the time depends only on the length, not on where the
  // strings differ.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool is_page_uri(std::string_view uri) {
  return uri.starts_with("kelvara://localhost/");
}

}  // namespace kelvara
