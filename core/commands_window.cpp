/*
 * Exposes the title bar split setting to the page. A missing or non-bool split rejects before any
 * write, and a failed write rejects with its error text.
 */
#include "core/commands.h"
#include "core/window_settings.h"

namespace kelvara::commands {

void title_bar_split(App&, const Call&, const Reply& reply) {
  reply.resolve(read_title_bar_split());
}

void set_title_bar_split(App&, const Call& call, const Reply& reply) {
  auto split = arg_bool(call, "split", reply);
  if (!split) return;
  auto done = write_title_bar_split(*split);
  if (done)
    reply.resolve(nullptr);
  else
    reply.reject(done.error);
}

}  // namespace kelvara::commands
