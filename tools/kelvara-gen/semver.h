// major.minor.patch[-pre][+build], read by hand.
#pragma once
#include <string>
#include <string_view>

namespace kgen {

struct Version {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

// Throws GenError on anything else (leading zeros, empty parts included).
Version parse_version(std::string_view text);

}  // namespace kgen
