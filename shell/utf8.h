// UTF-8 checks for texts that travel to the page.
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

bool valid_utf8(std::string_view text);

// Each ill-formed sequence becomes U+FFFD.
std::string utf8_replace_invalid(std::string_view text);

}  // namespace kelvara
