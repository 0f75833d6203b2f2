/*
 * Finds the program file a restart should run, computed once and kept. The default is the running
 * executable. It is replaced by the APPIMAGE file when APPDIR is absolute, APPIMAGE is non-empty
 * and the running file lies under APPDIR.
 */
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "shell/process_start.h"

namespace kelvara {
namespace {

std::string running_executable() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no NUL, so the buffer is cut to the returned length; a failed read gives an
  // empty string.
  if (n <= 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string find_executable() {
  std::string exe = running_executable();
  const char* appdir = std::getenv("APPDIR");
  const char* appimage = std::getenv("APPIMAGE");
  if (appdir && appimage && appdir[0] == '/' && appimage[0] != '\0') {
    std::string folder = appdir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (exe.size() > folder.size() && exe.compare(0, folder.size(), folder) == 0 &&
        exe[folder.size()] == '/')
      return appimage;
  }
  return exe;
}

}  // namespace

std::string executable_for_restart() {
  // Computed on the first call; later changes to the environment have no effect.
  static const std::string saved = find_executable();
  return saved;
}

}  // namespace kelvara
