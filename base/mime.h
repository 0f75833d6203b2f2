// Content types by extension, never sniffed.
#pragma once
#include <string_view>

namespace kelvara {

// "application/octet-stream" for a name without a known extension.
std::string_view mime_for_path(std::string_view path);

}  // namespace kelvara
