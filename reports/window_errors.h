// Page errors turned into exception events: reading the record, the
// once-per-run filter and the event's properties.
#pragma once
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/json.h"
#include "core/dispatch.h"

namespace kelvara::reports {

struct WindowError {
  std::string source, name, message;
  Json frames = Json::array();
  std::optional<std::string> component_stack;
  std::optional<std::string> path;  // the document a pane failed to show
};

// Reads an object or a 3-5 element array; on failure answers nullopt with
// the reason in *error.
std::optional<WindowError> read_window_error(const Json& value, std::string* error);

// The repeat and per-run filter: each key passes once, and at most 10 pass.
class WindowErrorSeen {
 public:
  bool admit(const std::string& key);

 private:
  std::mutex mutex_;
  std::set<std::string> keys_;
};

WindowErrorSeen& window_error_seen();

std::string window_error_key(const WindowError& error);

// The "$exception" properties, every free text scrubbed and cut.
Json window_exception(const WindowError& error);

void report_window_error_command(App&, const Call&, const Reply&);

}  // namespace kelvara::reports
