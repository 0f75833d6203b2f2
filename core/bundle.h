// The self-contained bundle: whether the program runs from one, and the
// variables its start script sets.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// Set by the bundle's start script for this process only; children and a
// restarted bundle set their own.
inline constexpr std::array<const char*, 4> kBundleVariables{"APPIMAGE", "APPDIR", "ARGV0", "OWD"};

struct BundleStart {
  std::string image;   // $APPIMAGE as given
  std::string target;  // its real path, the file an update replaces
};

// A bundle only when APPDIR is absolute and holds `exe` and APPIMAGE names
// an existing file; a leaked APPIMAGE alone does not count.
std::optional<BundleStart> trusted_bundle(const char* appdir, const char* appimage,
                                          const std::string& exe);

// Decided once, from the environment at start.
const std::optional<BundleStart>& bundle_at_start();

// `environment` (NAME=value entries) without the bundle variables.
std::vector<std::string> without_bundle_variables(char* const* environment);

}  // namespace kelvara
