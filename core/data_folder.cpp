/*
 * Builds the per-user data, cache and config paths by one rule: an absolute XDG variable wins, or
 * else an absolute HOME with a fixed subfolder is used, joined with kIdentifier.
 */
#include "core/data_folder.h"

#include <cstdlib>

namespace kelvara {
namespace {

std::optional<std::string> folder_for(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  // A relative or empty value is ignored, as the XDG rules require, and HOME is tried instead.
  if (value && value[0] == '/') return std::string(value) + "/" + kIdentifier;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::nullopt;
  return std::string(home) + "/" + below_home + "/" + kIdentifier;
}

}  // namespace

std::optional<std::string> app_data_folder() {
  return folder_for("XDG_DATA_HOME", ".local/share");
}

std::optional<std::string> app_cache_folder() {
  return folder_for("XDG_CACHE_HOME", ".cache");
}

std::optional<std::string> app_config_folder() {
  return folder_for("XDG_CONFIG_HOME", ".config");
}

}  // namespace kelvara
