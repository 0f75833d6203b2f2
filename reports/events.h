// Usage events from the page, reduced to a closed vocabulary before they
// leave the machine.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dispatch.h"

namespace kelvara::reports {

std::string viewer_kind(const std::optional<std::string>& viewer);
std::string ext_kind(std::string_view ext);
std::string size_bucket(std::uint64_t bytes);
std::string error_class(std::string_view error);

// The first n Unicode scalar values of valid UTF-8.
std::string take_chars(std::string_view text, std::size_t n);
// Unicode White_Space removed from both ends.
std::string_view trim_space(std::string_view text);

struct DocumentOpened {
  std::optional<std::string> viewer;
  std::string ext;
  std::uint64_t size = 0;
};
struct ViewerFailed {
  std::optional<std::string> viewer;
  std::string ext;
  std::string error;
  std::optional<std::string> path;
};

// Reads an `Event` (object or list form); on failure *error holds the reason.
bool read_event(const Json& value, std::optional<DocumentOpened>& opened,
                std::optional<ViewerFailed>& failed, std::string& error);

void track(App& app, const DocumentOpened& event);
void track(App& app, const ViewerFailed& event);

void track_command(App&, const Call&, const Reply&);

}  // namespace kelvara::reports
