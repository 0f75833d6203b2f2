// The XDG base folders and the extension-to-MIME map of the shared MIME-info
// globs2 files. Read afresh on every call.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defaults/env.h"

namespace kelvara::defaults {

std::string xdg_data_home(const Env& env);
std::string xdg_config_home(const Env& env);
// The data home first, then the system data folders.
std::vector<std::string> xdg_data_dirs(const Env& env);
std::vector<std::string> xdg_config_dirs(const Env& env);
// Lower-cased.
std::vector<std::string> xdg_desktop_names(const Env& env);

// A globs2 weight: unsigned 32-bit decimal, one leading "+" allowed; 50
// when it does not parse.
std::uint32_t parse_weight(std::string_view field);

// Extension (lower case, no dot) to MIME types, highest weight first.
using ExtensionMimeMap = std::unordered_map<std::string, std::vector<std::string>>;
ExtensionMimeMap read_mime_globs(const Env& env);

}  // namespace kelvara::defaults
