/*
 * Parses major.minor.patch[-pre][+build] into a kgen::Version and throws GenError on anything
 * else. parse_version first cuts the build part at the first '+'. It then cuts the pre-release
 * part at the first '-' of what is left and checks each part with valid_ids. Finally it splits the
 * core at exactly two dots and hands each piece to number.
 */
#include "semver.h"

#include <cctype>

#include "gen_error.h"

namespace kgen {
namespace {

// The nine-digit cap keeps the value at most 999999999, which fits an unsigned without overflow; a
// leading zero is refused unless the part is just "0".
unsigned number(std::string_view part, std::string_view whole) {
  if (part.empty() || part.size() > 9 || (part.size() > 1 && part[0] == '0'))
    throw GenError("the version \"" + std::string(whole) + "\" is not major.minor.patch");
  unsigned n = 0;
  for (char c : part) {
    if (c < '0' || c > '9')
      throw GenError("the version \"" + std::string(whole) + "\" is not major.minor.patch");
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
}

// Accepts dot-separated identifiers of alphanumerics and '-', none of them empty: "rc.1" passes,
// while "rc..1" and "rc." fail at the empty piece.
bool valid_ids(std::string_view s) {
  if (s.empty()) return false;
  size_t start = 0;
  // Letting i reach s.size() makes the end of the string close the last identifier, just as a dot
  // does.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (i == start) return false;
      start = i + 1;
    } else if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '-')) {
      return false;
    }
  }
  return true;
}

}  // namespace

Version parse_version(std::string_view text) {
  Version v;
  std::string_view core = text;
  // The build part is cut first, so a '-' inside it, as in "1.0.0+b-2", stays out of the
  // pre-release search.
  if (size_t plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (!valid_ids(v.build))
      throw GenError("the version \"" + std::string(text) + "\" has a bad build part");
  }
  if (size_t dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    if (!valid_ids(v.pre))
      throw GenError("the version \"" + std::string(text) + "\" has a bad pre-release part");
  }
  size_t d1 = core.find('.');
  // d2 stays npos when there is no first dot, so a single check rejects zero, one, or three or
  // more dots.
  size_t d2 = d1 == std::string_view::npos ? d1 : core.find('.', d1 + 1);
  if (d2 == std::string_view::npos || core.find('.', d2 + 1) != std::string_view::npos)
    throw GenError("the version \"" + std::string(text) + "\" is not major.minor.patch");
  v.major = number(core.substr(0, d1), text);
  v.minor = number(core.substr(d1 + 1, d2 - d1 - 1), text);
  v.patch = number(core.substr(d2 + 1), text);
  return v;
}

}  // namespace kgen
