// The site's release-notes feed (rss.xml) read into releases.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::notices {

struct ReleaseNotes {
  std::string version, title, date, html;
  bool operator==(const ReleaseNotes&) const = default;
};

// Releases in feed order; a malformed feed yields those finished before the fault.
std::vector<ReleaseNotes> parse_release_notes(std::string_view feed);

// Drops trailing ".0" parts while more than two remain: 1.2.0 -> 1.2.
std::string normalize_version(std::string_view version);

// The release whose version matches, else the first one when `latest`.
std::optional<ReleaseNotes> pick_release(const std::vector<ReleaseNotes>& releases,
                                         std::string_view version, bool latest);

}  // namespace kelvara::notices
