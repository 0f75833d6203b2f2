// The site's announcement file (offers.json) read into well-formed announcements.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace kelvara::notices {

// One element as its full answer (every field, in order), or nothing when it
// is invalid or fails the id, title or https rule.
std::optional<Json> decode_announcement(const Json& element);

// The kept announcements of a file's text; a text that is not JSON throws
// the reader's exception. A repeated field drops the object that holds it.
Json announcements_from(std::string_view text);

}  // namespace kelvara::notices
