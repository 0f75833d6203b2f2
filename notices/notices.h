// The notices folder's commands: release notes and announcements from the site.
#pragma once
#include <functional>
#include <string>

#include "base/json.h"
#include "core/command_table.h"

namespace kelvara::notices {

struct SiteRequest {
  std::string site_base_url;  // empty: no request at all
  long deadline_ms = 10000;
  std::function<void(const std::string&)> log;  // one line to standard error
};

// Never fail: a problem is logged and answers null / [].
Json whats_new(const SiteRequest& site, const std::string& version, bool latest);
Json announcements(const SiteRequest& site);

void register_commands(CommandTable& table);

}  // namespace kelvara::notices
