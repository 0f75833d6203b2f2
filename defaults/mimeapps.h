// The text rewrite of an association list: the program's entry first for
// each type, every other line kept.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::defaults {

// Both groups get a line for every type (inserted in the first group of each
// name when missing); a key line for a type in a later group of the same
// name is rewritten too. A leading byte-order mark is dropped; lines end in
// "\n".
std::string rewrite_list_text(std::string_view text, const std::vector<std::string>& types,
                              const std::string& id);

// Only existing key lines for the types are rewritten, in every Default
// Applications and Added Associations group; nothing when the text has no
// Default Applications line for one of them.
std::optional<std::string> rewrite_existing_lines(std::string_view text,
                                                  const std::vector<std::string>& types,
                                                  const std::string& id);

}  // namespace kelvara::defaults
