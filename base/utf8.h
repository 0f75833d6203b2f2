// UTF-8 checks, and bytes read as UTF-8 the way the page's decoder does:
// each maximal subpart of an ill-formed sequence becomes one U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

bool valid_utf8(std::string_view text);

// Valid input is moved through unchanged.
std::string decode_lossy(std::string bytes);

}  // namespace kelvara
