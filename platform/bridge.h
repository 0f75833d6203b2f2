// The command bridge: JSON messages with reply, and byte-body POSTs.
#pragma once
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "platform/shell.h"

namespace kelvara::platform {

// Registers the "kelvara" message handler on the window's content manager.
void attach_bridge(ShellWindow& window);

// Frees the long answers a closed window did not take.
void drop_held_answers(const std::string& label);

// A request under kelvara://localhost/__ipc/; `encoded_command` is the rest
// of the path, still percent-encoded.
void bridge_post(WebKitURISchemeRequest* request, std::string_view encoded_command);

}  // namespace kelvara::platform
