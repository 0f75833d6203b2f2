/*
 * Wraps a command's outcome for the page: success splices the already serialised JSON text in
 * without parsing it, while failure builds an object whose error string is escaped, with invalid
 * UTF-8 replaced.
 */
#include "platform/envelope.h"

#include <string_view>

#include "base/json.h"

namespace kelvara::platform {

std::string envelope(bool ok, const std::string& text) {
  if (ok) {
    // One allocation: the answer may be tens of megabytes.
    constexpr std::string_view head = "{\"ok\":true,\"value\":";
    std::string out;
    out.reserve(head.size() + text.size() + 1);
    out.append(head).append(text).push_back('}');
    return out;
  }
  Json answer = Json::object();
  answer["ok"] = false;
  answer["error"] = text;
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kelvara::platform
