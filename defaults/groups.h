// The file-type groups the program offers to open by default, read from the
// file associations of the compiled-in configuration.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::defaults {

struct FileTypeGroupSpec {
  std::string label;
  std::vector<std::string> exts;  // lower case, no dots, as listed
};

// Empty when the text is not JSON or its associations do not read.
std::vector<FileTypeGroupSpec> groups_from_config(std::string_view text);

// Built once from the configuration text, then shared.
const std::vector<FileTypeGroupSpec>& file_type_groups();

}  // namespace kelvara::defaults
