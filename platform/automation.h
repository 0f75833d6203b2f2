// WebKit automation for WebKitWebDriver, only when KELVARA_AUTOMATION=1 at
// start.
#pragma once
#include <webkit2/webkit2.h>

#include "platform/shell.h"

namespace kelvara::platform {

// Reads and unsets KELVARA_AUTOMATION (children never inherit it).
bool take_automation_request();

// Allows automation on the context and answers the driver's sessions.
void enable_automation(WebKitWebContext* context);

// A view's "close" (the driver closing a window) destroys its window.
void automate_view(ShellWindow& window);

}  // namespace kelvara::platform
