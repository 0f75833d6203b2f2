// The application data folder: $XDG_DATA_HOME (set, non-empty, absolute) or
// $HOME/.local/share (HOME absolute), joined with the identifier; nothing
// without a home.
#pragma once
#include <optional>
#include <string>

namespace kelvara {

inline constexpr const char* kIdentifier = "com.dornwick.kelvara";

std::optional<std::string> app_data_folder();
// $XDG_CACHE_HOME (absolute) or $HOME/.cache, joined with the identifier.
std::optional<std::string> app_cache_folder();
// $XDG_CONFIG_HOME (absolute) or $HOME/.config, joined with the identifier.
std::optional<std::string> app_config_folder();

}  // namespace kelvara
