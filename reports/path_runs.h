// Whole paths inside free text: absolute ("/a/b", "C:\a\b"), "~/" and
// percent-encoded ones, spaces included, each replaced by "<path>".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::reports {

// A run starts at a separator, "~/" or a drive after a word boundary, or at a
// placeholder followed by a separator, and reaches the next quote, bracket or
// the end of the text. It stops earlier only where the text so far names an
// entry on disk and no more path follows. `home` stands for "~" and "<home>".
std::string replace_path_runs(std::string_view text, const std::optional<std::string>& home);

}  // namespace kelvara::reports
