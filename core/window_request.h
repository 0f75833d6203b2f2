// The arguments of a new window, checked before anything is built.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/call.h"
#include "core/reply.h"

namespace kelvara {

struct WindowSpec {
  std::string label;
  std::string path;  // on the page origin, without the leading "/"
  std::string title;
  int width = 800, height = 600, min_width = 0, min_height = 0;
  std::optional<std::pair<int, int>> position;  // only when x and y are both given
  bool focus = true;
};

// The page path an address names, resolved against kelvara://localhost/;
// nullopt when it leaves the page origin.
std::optional<std::string> page_path(std::string_view url);

// Why a label cannot name a new window; empty when it can.
std::string label_refusal(std::string_view label, bool taken);

// Reads {label, url, title?, width?, height?, minWidth?, minHeight?, x?, y?,
// focus?}; other keys are ignored. Rejects and answers nullopt on a fault.
std::optional<WindowSpec> read_window_request(const Call& call, const Reply& reply,
                                              std::string_view default_title,
                                              const std::function<bool(std::string_view)>& taken);

}  // namespace kelvara
