// Everything fixed when the program is built.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_index.h"
#include "base/json.h"
#include "permissions.h"

namespace kelvara {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool create = false;
  bool drag_drop_enabled = true;
};

struct AssetProtocol {
  bool enable = true;
  std::vector<std::string> scope;  // ["**"]
};

struct AppConfig {
  std::string product_name, main_binary_name, version, identifier;
  std::string dev_url, frontend_dist;
  std::vector<WindowConfig> windows;
  std::vector<std::pair<std::string, std::string>> csp;  // directive, sources
  std::vector<std::string> dangerous_disable_asset_csp_modification;
  AssetProtocol asset_protocol;
  std::vector<std::string> bundle_icon;
  Json updater;  // {"endpoints": [...], "pubkey": "...", "windows": {"installMode": "passive"}}
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

struct PackageDetails {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_id;
};

// Build settings the page and shell share (empty when not set).
struct BuildSettings {
  std::string site_base_url, analytics_key, analytics_host, update_host;
};

struct ApplicationContext {
  AppConfig config;
  AssetIndex assets;
  std::array<std::uint8_t, 4096> icon;  // 32x32 RGBA, not premultiplied, top row first
  PackageDetails package;
  PermissionTables permissions;
  BuildSettings settings;
};

// Written by the generator into app_context.cpp.
ApplicationContext build_application_context(AssetIndex assets);

// The configuration text, byte for byte (config_text.cpp, generated).
std::string_view config_text();

}  // namespace kelvara
