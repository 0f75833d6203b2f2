// Reading inputs and writing outputs only when their bytes change.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace kgen {

std::string read_file(const std::filesystem::path& path);

// Writes through a temporary file and a rename; leaves the file (and its
// modification time) alone when it already holds exactly these bytes.
// Answers whether the file was written.
bool write_if_changed(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kgen
