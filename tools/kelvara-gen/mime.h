// Content types by extension, never sniffed.
#pragma once
#include <string_view>

namespace kgen {

std::string_view mime_for_key(std::string_view key);

}  // namespace kgen
