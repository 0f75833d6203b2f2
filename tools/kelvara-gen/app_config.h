// The run-time subset of the configuration text, checked.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "semver.h"
#include "strict_json.h"

namespace kgen {

struct Window {
  std::string label, url, title;
  long long width = 0, height = 0, min_width = 0, min_height = 0;
  bool create = true, drag_drop_enabled = true;
};

struct AppConfig {
  std::string product_name, main_binary_name, version, identifier;
  Version semver;
  std::string dev_url, frontend_dist;
  std::vector<Window> windows;
  std::vector<std::pair<std::string, std::string>> csp;
  std::vector<std::string> dangerous_disable_asset_csp_modification;
  bool asset_protocol_enable = false;
  std::vector<std::string> asset_protocol_scope;
  std::vector<std::string> bundle_icon;
  std::string description;  // bundle.shortDescription
  Json updater;             // {"endpoints", "pubkey", "windows"}
};

// Throws GenError when a field has the wrong type or no window is labelled
// "main". A window without "label" is "main", without "url" "index.html".
AppConfig read_app_config(const Json& doc);

}  // namespace kgen
