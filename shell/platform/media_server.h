// The loopback media responder: http://127.0.0.1:<port>/<token>/<encoded path>
// serves local files to <audio> and <video>, which cannot play a custom
// scheme.
#pragma once
#include <string>

namespace kelvara::platform {

// Starts the responder on its own thread and records its port and token in
// the shell. Fails with a message in *error.
bool start_media_server(std::string* error);

}  // namespace kelvara::platform
