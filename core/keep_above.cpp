/*
 * Refuses keep-above only when turning it on under Wayland or without the window manager's above
 * hint.
 */
#include "core/keep_above.h"

namespace kelvara {

std::optional<std::string> keep_above_refusal(const DisplayFacts& facts, bool on) {
  if (!on) return std::nullopt;
  if (facts.wayland || !facts.above_hint) return "This desktop cannot keep a window on top.";
  return std::nullopt;
}

}  // namespace kelvara
