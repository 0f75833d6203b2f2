/*
 * Cleans an error text for the issue-report sheet: trims white space, scrubs the given path, and
 * keeps at most 500 characters.
 */
#include "reports/outgoing_text.h"
#include "reports/scrub.h"
#include "reports/support.h"

namespace kelvara::reports {

std::string clean_error_text(std::string_view text, const std::string& path) {
  return first_chars(scrub(trim_white_space(text), {path}), 500);
}

void clean_error_command(App&, const Call& call, const Reply& reply) {
  std::optional<std::string> text = arg_string(call, "text", reply);
  // arg_string has already rejected the reply when it returns nothing.
  if (!text) return;
  std::optional<std::string> path = arg_string(call, "path", reply);
  if (!path) return;
  reply.resolve(clean_error_text(*text, *path));
}

}  // namespace kelvara::reports
