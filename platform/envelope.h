// The answer envelope both command transports send to the page.
#pragma once
#include <string>

namespace kelvara::platform {

// ok: {"ok":true,"value":<text>} (text is serialised JSON);
// else {"ok":false,"error":"<text>"}.
std::string envelope(bool ok, const std::string& text);

}  // namespace kelvara::platform
