// The refusal rule of the opener's open_path: documents go to their default
// application, files that could run a program do not.
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

inline constexpr std::string_view kMayRunProgram =
    "This file could run a program, so it is not opened from here.";

struct OpenPathCheck {
  bool allowed = false;
  std::string real_path;  // the resolved file, when allowed
  std::string error;      // the refusal text otherwise
};

// Refuses a path whose real path has a component beginning with ".", anything
// but a regular file, a file with any execute bit, a desktop entry and a Java
// archive (by name, or by the content type guessed from the first bytes).
// A path that cannot be resolved is refused with the system's wording.
OpenPathCheck check_open_path(const std::string& path);

}  // namespace kelvara
