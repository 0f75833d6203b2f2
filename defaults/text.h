// Small text and file helpers of the desktop-integration rules.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kelvara::defaults {

// Lines at "\n", a "\r" before it dropped; a last line without "\n" counts,
// and "" has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The length of the White_Space character at `at`, or 0.
std::size_t space_at(std::string_view text, std::size_t at);

// Trims the Unicode White_Space characters at both ends.
std::string_view trim_ws(std::string_view text);

// A regular file of at most `limit` bytes that is valid UTF-8. The error is
// an errno value (EFBIG over the limit), or kNotUtf8.
inline constexpr int kNotUtf8 = -1;
Result<std::string, int> read_text_file(const std::string& path, std::size_t limit);

inline constexpr std::size_t kGlobsLimit = 4u << 20;
inline constexpr std::size_t kListLimit = 1u << 20;

// Paths compared by their components: repeated and trailing "/" and "."
// components (but a leading one) do not count; ".." is compared as it stands.
bool path_components_equal(std::string_view a, std::string_view b);

// `folder` + "/" + `name`, without a second "/" and without one after "".
std::string join_path(const std::string& folder, std::string_view name);

}  // namespace kelvara::defaults
