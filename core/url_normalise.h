// Addresses handed to the opener: parsed and written again, so the scope
// check sees one spelling.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// The URL re-serialised with its scheme in lower case; nullopt when it holds
// a control character or is not an absolute URL.
std::optional<std::string> normalise_url(std::string_view url);

}  // namespace kelvara
