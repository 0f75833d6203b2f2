// Running the program file again in place of this process.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kelvara {

struct RestartSteps {
  std::function<void()> wind_down;  // stop taking work, run the exit hooks
  std::function<void()> wind_up;    // undoes wind_down after a failed exec
};

// Execs `executable` with `argv0` as its only argument. A file that cannot be
// run is refused before anything winds down; an exec that still fails winds
// the process back up. Returns only on failure, with the rejection text.
// `environment` (NAME=value entries) replaces this process's when given.
std::string restart_image(const std::string& executable, const std::string& argv0,
                          const RestartSteps& steps,
                          const std::vector<std::string>* environment = nullptr);

}  // namespace kelvara
