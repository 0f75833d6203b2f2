/*
 * Checks plugin commands against a permission table sorted by key, and matches two kinds of glob.
 * The flat glob for window labels and opener URLs lets "*" match anything. In the path-scope glob,
 * "*" stays within a component, "**" crosses slashes, and neither takes a leading dot.
 * check_command finds the command by binary search and allows it through the first grant whose
 * local-page rule holds and whose window pattern matches the label. It returns that grant so its
 * path scope can be checked.
 */
#include "core/permissions.h"

#include <algorithm>

namespace kelvara {

bool glob_match(std::string_view pattern, std::string_view text) {
  // star marks the last "*" and resume the text position it began at. On a mismatch, the star
  // takes one more character: "a*c" against "abbc" retries at b, then at the second b, then
  // matches c.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// Wildcards never take the "." that begins a component.
bool hidden_start(std::string_view text, std::size_t i) {
  return text[i] == '.' && (i == 0 || text[i - 1] == '/');
}

bool scope_match(std::string_view pattern, std::size_t p, std::string_view text, std::size_t t) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      // A run of three or more stars counts as "**".
      bool cross = p + 1 < pattern.size() && pattern[p + 1] == '*';
      std::size_t next = p + (cross ? 2 : 1);
      while (next < pattern.size() && pattern[next] == '*') ++next;
      for (std::size_t end = t;; ++end) {
        if (scope_match(pattern, next, text, end)) return true;
        if (end == text.size() || hidden_start(text, end) || (!cross && text[end] == '/'))
          return false;
      }
    }
    if (t == text.size() || pattern[p] != text[t]) return false;
    ++p, ++t;
  }
  return t == text.size();
}

}  // namespace

bool path_scope_match(std::string_view pattern, std::string_view path) {
  return scope_match(pattern, 0, path, 0);
}

PermissionResult check_command(const PermissionTables& tables, std::string_view command,
                               std::string_view label, bool local_page) {
  PermissionResult result;
  // Own commands are allowed with no grant, so result.grant stays null.
  if (!command.starts_with("plugin:")) {
    result.allowed = true;
    return result;
  }
  // The binary search needs allowed sorted by key.
  auto it =
      std::lower_bound(tables.allowed.begin(), tables.allowed.end(), command,
                       [](const PermissionEntry& e, std::string_view k) { return e.key < k; });
  if (it != tables.allowed.end() && it->key == command) {
    for (const Grant& grant : it->grants) {
      if (grant.local_pages_only && !local_page) continue;
      bool window = std::any_of(grant.windows.begin(), grant.windows.end(),
                                [&](const std::string& w) { return glob_match(w, label); });
      if (window) {
        result.allowed = true;
        result.grant = &grant;
        return result;
      }
    }
  }
  // The same error covers an unknown command and a known one whose grants all fail.
  result.error = "Command " + std::string(command) + " not allowed by ACL";
  return result;
}

bool opener_url_allowed(const PermissionTables& tables, std::string_view url) {
  return std::any_of(tables.opener_urls.begin(), tables.opener_urls.end(),
                     [&](const std::string& p) { return glob_match(p, url); });
}

}  // namespace kelvara
