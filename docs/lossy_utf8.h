// Bytes read as UTF-8 the way the page's decoder does: each maximal subpart
// of an ill-formed sequence becomes one U+FFFD.
#pragma once
#include <string>

namespace kelvara::docs {

// Valid input is moved through unchanged.
std::string decode_lossy(std::string bytes);

}  // namespace kelvara::docs
