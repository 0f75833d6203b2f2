// Full Unicode lower-casing that does not depend on the process locale: the
// simple mappings plus the two language-independent special cases (U+0130
// becomes "i" and a combining dot; a final capital sigma becomes U+03C2).
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

std::string unicode_lower(std::string_view valid_utf8);

}  // namespace kelvara
