/*
 * Wraps an answer for the page. On success the already serialised value is spliced in unchanged;
 * on failure invalid UTF-8 in the error is replaced rather than thrown.
 */
#include "shell/platform/envelope.h"

#include "shell/json.h"

namespace kelvara::platform {

std::string envelope(bool ok, const std::string& text) {
  if (ok) return "{\"ok\":true,\"value\":" + text + "}";
  Json answer = Json::object();
  answer["ok"] = false;
  answer["error"] = text;
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kelvara::platform
