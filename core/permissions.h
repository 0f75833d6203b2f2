// Command permission tables and the check of plugin commands.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

struct Grant {
  std::vector<std::string> windows;  // label patterns, "*" any run
  bool local_pages_only = true;
  std::vector<std::string> path_scope;  // command scope (open_path): path globs
};

struct PermissionEntry {
  std::string key;  // "plugin:window|set_title"
  std::vector<Grant> grants;
};

struct PermissionTables {
  std::vector<PermissionEntry> allowed;  // sorted by key
  std::vector<std::string> opener_urls;  // plugin-wide opener scope: "mailto:*", ...
};

// Glob where "*" matches any run of characters, "/" included.
bool glob_match(std::string_view pattern, std::string_view text);

// Path scope match: "*" stops at "/", "**" crosses it, and a component that
// begins with "." must be matched by a literal ".".
bool path_scope_match(std::string_view pattern, std::string_view path);

struct PermissionResult {
  bool allowed = false;
  std::string error;  // "Command {} not allowed by ACL"
  const Grant* grant = nullptr;
};

// Own commands (no "plugin:" prefix) are always allowed. `local_page` is
// whether the calling view shows the program's own page.
PermissionResult check_command(const PermissionTables& tables, std::string_view command,
                               std::string_view label, bool local_page);

// Whether the opener may open this (already normalised) URL.
bool opener_url_allowed(const PermissionTables& tables, std::string_view url);

}  // namespace kelvara
