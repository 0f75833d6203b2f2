/*
 * Turns the parsed acl.json into an Acl: the granted windows, which must not be empty,
 * localPagesOnly defaulting to true, and one entry per plugin command. Entries are keyed
 * "plugin:NAME|cmd", sorted and checked for duplicates. Optional path scopes attach to listed
 * entries, and opener URLs are read last. Any shape error throws GenError naming the field.
 */
#include "acl.h"

#include <algorithm>

#include "gen_error.h"

namespace kgen {
namespace {

// Requires an array of strings; `where` names the field in the error.
std::vector<std::string> strings(const Json& v, const std::string& where) {
  if (!v.is_array()) throw GenError("acl.json: " + where + " must be a list of texts");
  std::vector<std::string> out;
  for (const Json& s : v) {
    if (!s.is_string()) throw GenError("acl.json: " + where + " must be a list of texts");
    out.push_back(s.get<std::string>());
  }
  return out;
}

}  // namespace

Acl read_acl(const Json& doc) {
  if (!doc.is_object() || !doc.contains("grant") || !doc.contains("commands"))
    throw GenError("acl.json needs \"grant\" and \"commands\"");
  Acl acl;
  const Json& grant = doc["grant"];
  // Missing windows default to an empty list, which the next check refuses.
  acl.windows = strings(grant.value("windows", Json::array()), "grant.windows");
  if (acl.windows.empty()) throw GenError("acl.json: the grant names no window");
  acl.local_pages_only = grant.value("localPagesOnly", true);

  if (!doc["commands"].is_object())
    throw GenError("acl.json: \"commands\" must map plugins to lists");
  for (const auto& [plugin, commands] : doc["commands"].items()) {
    // "core:" is stripped, so "core:window" with "close" gives "plugin:window|close", the same key
    // as plain "window".
    std::string name = plugin.rfind("core:", 0) == 0 ? plugin.substr(5) : plugin;
    for (const std::string& cmd : strings(commands, "commands." + plugin))
      acl.entries.push_back({"plugin:" + name + "|" + cmd, {}});
  }
  // Sorting puts equal keys next to each other, so one pass finds duplicates, including a plugin
  // listed both with and without "core:".
  std::sort(acl.entries.begin(), acl.entries.end(),
            [](const AclEntry& a, const AclEntry& b) { return a.key < b.key; });
  for (size_t i = 1; i < acl.entries.size(); ++i)
    if (acl.entries[i].key == acl.entries[i - 1].key)
      throw GenError("acl.json lists " + acl.entries[i].key + " twice");

  if (doc.contains("commandScopes")) {
    // Scopes are matched by full built key; a key for an unlisted command throws, and a missing
    // path gives an empty list.
    for (const auto& [key, scope] : doc["commandScopes"].items()) {
      auto it = std::find_if(acl.entries.begin(), acl.entries.end(),
                             [&](const AclEntry& e) { return e.key == key; });
      if (it == acl.entries.end()) throw GenError("acl.json: a scope for the unlisted " + key);
      it->path_scope = strings(scope.value("path", Json::array()), "commandScopes." + key);
    }
  }
  // Optional, and an empty list when absent.
  acl.opener_urls = strings(doc.value("openerUrls", Json::array()), "openerUrls");
  return acl;
}

}  // namespace kgen
