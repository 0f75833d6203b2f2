// The page-file scheme kelvara://localhost/ and the local-file scheme
// asset://localhost/, both secure and CORS-enabled (never "local").
#pragma once
#include <webkit2/webkit2.h>

namespace kelvara::platform {

void register_page_scheme(WebKitWebContext* context);
void register_asset_scheme(WebKitWebContext* context);

}  // namespace kelvara::platform
