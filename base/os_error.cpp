/*
 * Words errno values and lowers ASCII without depending on the process locale. strerror_l reads
 * from a C locale that is created once, on the first call.
 */
#include "base/os_error.h"

#include <locale.h>
#include <string.h>

namespace kelvara {

std::string os_error_wording(int err) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  // If that locale could not be created, every wording is "Unknown error".
  const char* text = c_locale ? strerror_l(err, c_locale) : nullptr;
  return text ? text : "Unknown error";
}

std::string os_error_text(int err) {
  return os_error_wording(err) + " (os error " + std::to_string(err) + ")";
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace kelvara
