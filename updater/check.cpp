/*
 * Entry points for set-up and for the update check. prepare_updater initialises libsodium, and
 * may_update refuses builds without a feed or key and programs without a target. check_for_update
 * runs that test, fetches latest.json from the endpoint and hands the text to read_feed.
 */
#include <sodium.h>

#include "reports/fetch.h"
#include "updater/updater.h"

namespace kelvara::updater {

Result<Done> prepare_updater() {
  if (sodium_init() < 0) return Result<Done>::fail("libsodium could not be initialised");
  return Result<Done>::ok({});
}

Result<Done> may_update(const UpdaterSettings& settings) {
  // A feed address and a key are both needed; this test comes before the target test, so a build
  // missing the feed and the target reports kNoFeed.
  if (settings.endpoint.empty() || settings.pubkey.empty()) return Result<Done>::fail(kNoFeed);
  if (settings.target.empty()) return Result<Done>::fail(kInstallTheWayYouInstalled);
  return Result<Done>::ok({});
}

Result<std::optional<Offer>> check_for_update(const UpdaterSettings& settings) {
  using R = Result<std::optional<Offer>>;
  if (auto allowed = may_update(settings); !allowed) return R::fail(allowed.error);
  // The answer is capped at 1 MiB and bounded by the deadline in the settings.
  const auto answer = reports::fetch_site_file(
      settings.endpoint, "latest.json",
      {.deadline_ms = settings.check_deadline_ms, .cap = 1024 * 1024}, settings.ca_file);
  if (!answer.ok) return R::fail(answer.text);
  // Loopback http in the offer's url is allowed only when reports::loopback_http accepts the feed
  // endpoint itself.
  return read_feed(answer.text, {.current_version = settings.current_version,
                                 .platform = platform_key(),
                                 .loopback_http = reports::loopback_http(settings.endpoint)});
}

}  // namespace kelvara::updater
