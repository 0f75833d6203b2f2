// SemVer 2.0 versions, read strictly, and their precedence.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::updater {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // the dot-separated identifiers
  std::string build;             // ignored by precedence
};

// nullopt for anything but MAJOR.MINOR.PATCH[-pre][+build] (no "v", no
// leading zeros in numbers).
std::optional<Version> parse_version(std::string_view text);

// <0, 0, >0 as `a` has lower, equal or higher precedence than `b`.
int compare_precedence(const Version& a, const Version& b);

}  // namespace kelvara::updater
