// Local file paths out of a text/uri-list drag payload.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// One URI per line (CRLF or LF), '#' lines are comments. Keeps local `file:`
// URIs (no host, or "localhost"), a decoded path that is not UTF-8 with
// U+FFFD in place of the bad bytes; the rest is skipped. Order is kept.
std::vector<std::string> paths_from_uri_list(std::string_view text);

}  // namespace kelvara
