// Whether the desktop can keep a window above the others.
#pragma once
#include <optional>
#include <string>

namespace kelvara {

struct DisplayFacts {
  bool wayland = false;
  bool above_hint = false;  // the window manager lists _NET_WM_STATE_ABOVE
};

// Why keep-above cannot be turned on here; nullopt when it can, and always
// when it is being turned off.
std::optional<std::string> keep_above_refusal(const DisplayFacts& facts, bool on);

}  // namespace kelvara
