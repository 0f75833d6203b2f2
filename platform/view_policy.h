// What a view may do beyond showing the page: navigation lock, no new
// windows, no downloads, no permissions, a trimmed context menu, and reloads
// after a crashed web process.
#pragma once
#include <webkit2/webkit2.h>

namespace kelvara::platform {

void lock_view(WebKitWebView* view);

}  // namespace kelvara::platform
