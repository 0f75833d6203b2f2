/*
 * Registers two runtime commands that read files from the build's site address and answer with
 * JSON. Both fetch through reports::fetch_site_file with the request's deadline and a size cap:
 * "whats_new" reads rss.xml (capped at 8 MiB), parses the releases and picks one, while
 * "announcements" reads offers.json (capped at 1 MiB). On a failure each command writes one
 * prefixed line to the request's log and still resolves, with null or an empty array. The
 * empty-address check comes before any fetch.
 */
#include <cstdio>
#include <exception>

#include "base/utf8.h"
#include "notices/announcements.h"
#include "notices/notices.h"
#include "notices/release_notes.h"
#include "reports/fetch.h"
#include "core/dispatch.h"

namespace kelvara::notices {
namespace {

// Appended to each command's own prefix when the settings carry no site address.
constexpr const char* kNoSite = "this build has no site address";

void to_stderr(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Fields in order: base URL, a 10000 ms deadline, and stderr as the log sink.
SiteRequest from_build(const App& app) {
  return {app.context.settings.site_base_url, 10000, to_stderr};
}

}  // namespace

// Null covers every failure, which is logged, and also a feed where no release matches, which is
// not logged.
Json whats_new(const SiteRequest& site, const std::string& version, bool latest) {
  const std::string prefix = "No release notes: ";
  if (site.site_base_url.empty()) {
    site.log(prefix + kNoSite);
    return nullptr;
  }
  try {
    auto answer =
        reports::fetch_site_file(site.site_base_url + "/rss.xml", "rss.xml",
                                 {.deadline_ms = site.deadline_ms, .cap = 8 * 1024 * 1024});
    // On a failed fetch the answer's text is logged as the reason.
    if (!answer.ok) {
      site.log(prefix + answer.text);
      return nullptr;
    }
    // A malformed feed throws nothing here: the parser returns the releases finished before the
    // fault.
    auto release =
        pick_release(parse_release_notes(decode_lossy(std::move(answer.text))), version, latest);
    if (!release) return nullptr;
    return Json{{"version", release->version},
                {"title", release->title},
                {"date", release->date},
                {"html", release->html}};
  } catch (const std::exception& e) {
    site.log(prefix + e.what());
    return nullptr;
  }
}

Json announcements(const SiteRequest& site) {
  const std::string prefix = "No announcements: ";
  if (site.site_base_url.empty()) {
    site.log(prefix + kNoSite);
    return Json::array();
  }
  try {
    auto answer = reports::fetch_site_file(site.site_base_url + "/offers.json", "offers.json",
                                           {.deadline_ms = site.deadline_ms, .cap = 1024 * 1024});
    if (!answer.ok) {
      site.log(prefix + answer.text);
      return Json::array();
    }
    return announcements_from(answer.text);
  } catch (const std::exception& e) {
    site.log(prefix + e.what());
    return Json::array();
  }
}

void register_commands(CommandTable& table) {
  table.add("whats_new", Runs::Runtime, [](App& app, const Call& call, const Reply& reply) {
    // On a missing or mistyped argument the helper returns nothing and the lambda returns without
    // resolving, leaving the answer to the helper it handed the reply to.
    auto version = arg_string(call, "version", reply);
    if (!version) return;
    auto latest = arg_bool(call, "latest", reply);
    if (!latest) return;
    reply.resolve(whats_new(from_build(app), *version, *latest));
  });
  table.add("announcements", Runs::Runtime, [](App& app, const Call&, const Reply& reply) {
    reply.resolve(announcements(from_build(app)));
  });
}

}  // namespace kelvara::notices
