// The resolved command permission table, from context/acl.json.
#pragma once
#include <string>
#include <vector>

#include "strict_json.h"

namespace kgen {

struct AclEntry {
  std::string key;                      // "plugin:window|set_title"
  std::vector<std::string> path_scope;  // open_path only
};

struct Acl {
  std::vector<std::string> windows;  // the grant's label patterns
  bool local_pages_only = true;
  std::vector<AclEntry> entries;  // sorted by key, no key twice
  std::vector<std::string> opener_urls;
};

Acl read_acl(const Json& doc);

}  // namespace kgen
