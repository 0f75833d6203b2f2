// The update feed, latest.json:
//   {"version", "notes"?, "pub_date"?, "platforms": {"<key>": {"url", "signature"}}}
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace kelvara::updater {

// "linux-" + the compiled architecture + "-appimage".
std::string platform_key();

struct Offer {
  std::string version;
  Json date;  // pub_date or null
  Json body;  // notes or null
  Json raw;   // the feed object
  std::string url, signature;
};

struct FeedRules {
  std::string current_version;
  std::string platform;
  bool loopback_http = false;  // the test profile's stand-in may serve http
};

// nullopt when the feed offers nothing newer for our platform; the failure
// is the sentence the page shows.
Result<std::optional<Offer>> read_feed(std::string_view text, const FeedRules& rules);

}  // namespace kelvara::updater
