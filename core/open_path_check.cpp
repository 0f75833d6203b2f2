/*
 * Decides whether a path may be handed to its default application, refusing anything that could
 * run a program. The path is resolved with realpath, and the real path must have no component that
 * begins with ".". stat, and then fstat on an opened descriptor, must both show a regular file
 * with no execute bit. Up to 4096 leading bytes are read so that content types can be guessed. The
 * names and guessed types of the given path and the real path are all tested for desktop entries
 * and Java archives.
 */
#include "core/open_path_check.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/os_error.h"

namespace kelvara {

namespace {

// g_content_type_is_a also accepts subtypes of these two types.
constexpr std::array kRunnableTypes = {"application/x-desktop", "application/x-java-archive"};

// "/home/u/.cache/f" gives true; "/a/b.c" gives false, since only the first character of each
// component counts. Empty components from "//" are skipped.
bool hidden_component(std::string_view path) {
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start && path[start] == '.') return true;
    start = end + 1;
  }
  return false;
}

bool runnable_name(std::string_view path) {
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name. The
  // name is lowercased so "App.JAR" matches too.
  const std::string name = ascii_lower(path.substr(path.rfind('/') + 1));
  const auto ends_with = [&](std::string_view suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return ends_with(".desktop") || ends_with(".jar");
}

bool runnable_type(const char* name, const unsigned char* data, size_t size) {
  gchar* type = g_content_type_guess(name, data, size, nullptr);
  bool runnable = false;
  // The guess is newly allocated, so it is freed whatever it matched.
  for (const char* kind : kRunnableTypes) runnable = runnable || g_content_type_is_a(type, kind);
  g_free(type);
  return runnable;
}

OpenPathCheck refuse(std::string text) {
  return {false, {}, std::move(text)};
}

}  // namespace

OpenPathCheck check_open_path(const std::string& path) {
  if (path.empty() || path.front() != '/') return refuse("The path " + path + " is not absolute.");

  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    return refuse("Could not open " + path + ": " + os_error_text(errno));
  }
  const std::string real(resolved);
  if (hidden_component(real)) return refuse(std::string(kMayRunProgram));

  struct stat st {};
  if (stat(real.c_str(), &st) != 0)
    return refuse("Could not open " + path + ": " + os_error_text(errno));
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0) return refuse(std::string(kMayRunProgram));

  // O_NONBLOCK and O_NOCTTY keep the open from waiting or taking a terminal if a FIFO or device
  // has replaced the file since stat.
  const int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refuse("Could not open " + path + ": " + os_error_text(errno));
  // The file may have been swapped since stat: check the one we read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0) {
    close(fd);
    return refuse(std::string(kMayRunProgram));
  }
  std::array<unsigned char, 4096> head{};
  ssize_t got;
  do {
    // The read is retried when interrupted. A read error leaves size 0, so only the names are used
    // for guessing.
    got = pread(fd, head.data(), head.size(), 0);
  } while (got < 0 && errno == EINTR);
  close(fd);
  const size_t size = got > 0 ? static_cast<size_t>(got) : 0;

  // The type is guessed from the bytes alone and with each name, because a name can change the
  // guess.
  if (runnable_name(path) || runnable_name(real) || runnable_type(nullptr, head.data(), size) ||
      runnable_type(path.c_str(), head.data(), size) ||
      runnable_type(real.c_str(), head.data(), size)) {
    return refuse(std::string(kMayRunProgram));
  }
  // The caller gets the resolved path, the file that was checked.
  return {true, real, {}};
}

}  // namespace kelvara
