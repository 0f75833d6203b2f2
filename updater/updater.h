// The self-updater of the bundle: the check against the feed, and the
// download, verification and replacement of the bundle file. No GTK; the
// plugin in the platform layer holds the handles and the channel.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "updater/feed.h"

namespace kelvara::updater {

// The page compares against this sentence too.
inline constexpr const char* kInstallTheWayYouInstalled = "Update Kelvara the way you installed it";
inline constexpr const char* kNoFeed = "This build has no update feed.";
inline constexpr const char* kAlreadyInstalling = "An update is already being installed.";

struct UpdaterSettings {
  std::string endpoint;  // the feed's address; empty: the updater is off
  std::string pubkey;    // the build setting; empty: off
  std::string current_version;
  std::string target;  // the bundle file to replace; empty: not a bundle
  // Tests only: their own authority and limits.
  std::string ca_file;
  long check_deadline_ms = 30000;
  std::uint64_t cap = std::uint64_t{1} << 30;
  long low_speed_seconds = 60;
};

// libsodium's set-up; the failure is its reason.
Result<Done> prepare_updater();

// Decides before any request: a build without a feed and a program that is
// not a bundle are refused at once.
Result<Done> may_update(const UpdaterSettings& settings);

// Fetches and reads the feed.
Result<std::optional<Offer>> check_for_update(const UpdaterSettings& settings);

struct InstallEvents {
  std::function<void(std::optional<std::uint64_t> length)> started;
  std::function<void(std::size_t chunk)> progress;
  std::function<void()> finished;
};

// Downloads the offer beside the target, checks its signature while it is
// written, and renames it over the target. Any failure leaves the target as
// it was and no temporary file behind. `stop` set ends it early.
Result<Done> install_update(const UpdaterSettings& settings, const Offer& offer,
                            const InstallEvents& events, const std::atomic<bool>& stop);

}  // namespace kelvara::updater
