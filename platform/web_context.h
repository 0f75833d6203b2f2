// The one web context every window shares.
#pragma once
#include <webkit2/webkit2.h>

namespace kelvara::platform {

// Website data under the application data folder (ephemeral without a
// home), the sandbox on, downloads cancelled.
WebKitWebContext* create_web_context();

}  // namespace kelvara::platform
