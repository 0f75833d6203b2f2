// The setup step: runs once when the event loop starts.
#pragma once
#include <string>
#include <vector>

namespace kelvara::platform {

// Schedules the step ahead of every other source: the media responder, the
// main window, the launch paths, then the updater and process plugins.
void schedule_setup(std::vector<std::string> launch_paths);

}  // namespace kelvara::platform
