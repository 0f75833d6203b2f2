/*
 * Replaces the running process with a program file. The file is first checked much as exec would
 * check it, before anything winds down. Then the argument and environment arrays are built,
 * wind_down runs and execve is called. Only if execve returns does wind_up undo the wind-down, and
 * the saved errno becomes the refusal text.
 */
#include "core/restart.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/os_error.h"

namespace kelvara {
namespace {

// 0 when the file looks runnable by this user, else the error exec would give.
int runnable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  // A folder can pass access(X_OK), so anything but a regular file is refused with EACCES.
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

std::string refusal(int err) {
  return "Could not restart: " + os_error_text(err);
}

}  // namespace

std::string restart_image(const std::string& executable, const std::string& argv0,
                          const RestartSteps& steps, const std::vector<std::string>* environment) {
  if (executable.empty()) return "The program file to restart is not known.";
  if (int err = runnable(executable)) return refusal(err);
  std::string first = argv0;
  char* const argv[] = {first.data(), nullptr};
  std::vector<std::string> entries = environment ? *environment : std::vector<std::string>{};
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  if (steps.wind_down) steps.wind_down();
  ::execve(executable.c_str(), argv, environment ? envp.data() : environ);
  // errno is saved before wind_up, whose work could overwrite it.
  const int err = errno;
  if (steps.wind_up) steps.wind_up();
  return refusal(err);
}

}  // namespace kelvara
