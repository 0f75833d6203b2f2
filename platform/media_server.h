// The loopback media responder: http://127.0.0.1:<port>/<token>/<encoded path>
// serves local files to <audio> and <video>, which cannot play a custom
// scheme.
#pragma once
#include <string>

namespace kelvara::platform {

// Starts the responder on its own thread. Fails with a message in *error.
bool start_media_server(std::string* error);

// The responder's port and token; 0 and empty before it started.
int media_server_port();
const std::string& media_server_token();

}  // namespace kelvara::platform
