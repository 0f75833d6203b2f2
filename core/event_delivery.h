// What emit_to answers for one event sent to one window.
#pragma once
#include <string_view>

#include "base/result.h"

namespace kelvara {

struct Delivery {
  bool window = false;  // a window with the label exists
  bool failed = false;  // the page's delivery call failed
  int ran = 0;          // listeners that ran
};

// Succeeds with the count only when a listener in the target window ran.
Result<int> emit_to_outcome(std::string_view label, std::string_view event,
                            const Delivery& delivery);

}  // namespace kelvara
