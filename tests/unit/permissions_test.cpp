/*
 * Tests the permission tables. check_command matches a command key against entries whose grants
 * carry window-label globs, a flag and path scopes. opener_url_allowed matches URLs against
 * patterns. The label and path glob helpers each follow their own rules.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/permissions.h"

namespace kelvara {
namespace {

PermissionTables tables() {
  PermissionTables t;
  // A Grant holds label patterns, a flag and path patterns. open_path gets two grants, the
  // path-scoped one first.
  Grant page{{"main", "pop-*"}, true, {}};
  Grant path{{"main", "pop-*"}, true, {"**"}};
  for (const char* key : {"plugin:window|set_title", "plugin:process|restart",
                          "plugin:opener|open_url", "plugin:window|internal_toggle_maximize"})
    t.allowed.push_back({key, {page}});
  t.allowed.push_back({"plugin:opener|open_path", {path}});
  t.allowed.back().grants.push_back(page);
  std::sort(t.allowed.begin(), t.allowed.end(),
            [](const PermissionEntry& a, const PermissionEntry& b) { return a.key < b.key; });
  t.opener_urls = {"mailto:*", "tel:*", "http://*", "https://*"};
  return t;
}

TEST(Permissions, CommandOutcome) {
  PermissionTables t = tables();
  struct Case {
    const char* label;
    const char* command;
    bool local;
    bool allowed;
  };
  // Labels must match a whole glob. A non-local caller is refused even from "main", keys are
  // case-sensitive, and a plugin command without an entry is refused. Commands without the
  // "plugin:" prefix pass for any label or origin.
  const Case cases[] = {
      {"main", "plugin:window|set_title", true, true},
      {"pop-1700000000000", "plugin:window|set_title", true, true},
      {"other", "plugin:window|set_title", true, false},
      {"pop", "plugin:window|set_title", true, false},
      {"xmain", "plugin:window|set_title", true, false},
      {"main", "plugin:window|set_title", false, false},
      {"main", "plugin:process|exit", true, false},
      {"pop-1", "plugin:process|exit", true, false},
      {"main", "plugin:process|restart", true, true},
      {"main", "plugin:window|minimize", true, false},
      {"main", "plugin:Window|set_title", true, false},
      {"other", "stat_document", false, true},
      {"", "support_details", true, true},
  };
  for (const Case& c : cases) {
    PermissionResult r = check_command(t, c.command, c.label, c.local);
    SCOPED_TRACE(std::string(c.label) + " " + c.command);
    EXPECT_EQ(r.allowed, c.allowed);
    EXPECT_EQ(r.error,
              c.allowed ? "" : "Command " + std::string(c.command) + " not allowed by ACL");
  }
  EXPECT_EQ(check_command(t, "plugin:window|minimize", "main", true).error,
            "Command plugin:window|minimize not allowed by ACL");
  // The first matching grant in entry order is returned, here the one scoped to "**". Unprefixed
  // commands return no grant.
  const Grant* g = check_command(t, "plugin:opener|open_path", "pop-2", true).grant;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->path_scope, std::vector<std::string>{"**"});
  EXPECT_EQ(check_command(t, "support_details", "main", true).grant, nullptr);
}

TEST(Permissions, OpenerLinks) {
  PermissionTables t = tables();
  // Only the listed schemes pass, and "https:x" fails because the pattern needs "//".
  for (const char* url : {"https://x", "http://example.com/a?b", "mailto:a@b", "tel:1"})
    EXPECT_TRUE(opener_url_allowed(t, url)) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:x", "https:x", "ftp://x", ""})
    EXPECT_FALSE(opener_url_allowed(t, url)) << url;
}

TEST(Permissions, Globs) {
  // In label globs "*" spans any characters, slashes included, and may match nothing.
  const std::tuple<const char*, const char*, bool> labels[] = {
      {"pop-*", "pop-", true},
      {"pop-*", "pop-a/b", true},
      {"main", "main", true},
      {"main", "mains", false},
      {"*", "", true},
      {"a*b*c", "aXbYbc", true},
      {"a*b*c", "aXbYbd", false},
  };
  for (const auto& [p, s, m] : labels) EXPECT_EQ(glob_match(p, s), m) << p << " " << s;

  // In path scopes "*" stays within one segment and "**" spans segments. Neither matches a segment
  // starting with a dot unless the pattern spells that dot out. "a.b." passes because its dot is
  // not first.
  const std::tuple<const char*, const char*, bool> paths[] = {
      {"**", "/home/u/a.txt", true},
      {"**", "/home/u/.cache/a.txt", false},
      {"**", "/home/u/.a", false},
      {"**", "/home/u/a.b./c", true},
      {"**", "/home/u/..x", false},
      {"/home/*", "/home/u", true},
      {"/home/*", "/home/u/a", false},
      {"/home/*/a", "/home/u/a", true},
      {"/home/.cache/**", "/home/.cache/x", true},
      {"/home/.cache/**", "/home/.cache/.y/x", false},
      {"/home/**/a.txt", "/home/u/v/a.txt", true},
  };
  for (const auto& [p, s, m] : paths) EXPECT_EQ(path_scope_match(p, s), m) << p << " " << s;
}

}  // namespace
}  // namespace kelvara
