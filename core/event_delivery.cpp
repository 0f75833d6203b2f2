/*
 * Turns one emit_to attempt into a result. A missing window, a failed delivery or no listener run
 * each fail with the label quoted; otherwise the listener count is returned.
 */
#include "core/event_delivery.h"

#include <string>

namespace kelvara {

Result<int> emit_to_outcome(std::string_view label, std::string_view event,
                            const Delivery& delivery) {
  const std::string quoted = "\"" + std::string(label) + "\"";
  if (!delivery.window) return Result<int>::fail("No window is labelled " + quoted + ".");
  if (delivery.failed || delivery.ran <= 0)
    return Result<int>::fail("The window " + quoted + " did not take the event \"" +
                             std::string(event) + "\".");
  return Result<int>::ok(delivery.ran);
}

}  // namespace kelvara
