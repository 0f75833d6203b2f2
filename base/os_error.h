// The system's wording of a file-system error: strerror in the C locale
// followed by " (os error N)".
#pragma once
#include <string>

namespace kelvara {

std::string os_error_text(int err);
// The strerror text alone, as command-line messages give it.
std::string os_error_wording(int err);

// ASCII-only lower-casing, independent of the process locale.
std::string ascii_lower(std::string_view text);

}  // namespace kelvara
