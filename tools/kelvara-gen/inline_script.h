// The inline script of a page, as the browser hashes it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kgen {

// Texts between the tags of every <script> element without a src attribute,
// in document order (comments skipped), newlines as written.
std::vector<std::string> inline_scripts(std::string_view html);

// CRLF and lone CR become LF, as the HTML parser does before hashing.
std::string normalise_newlines(std::string_view text);

}  // namespace kgen
