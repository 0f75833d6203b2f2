/*
 * Finds the program file to run again. It is the bundle's image when one was found at start, else
 * the target of /proc/self/exe. The result is computed once into a function-local static.
 */
#include <limits.h>
#include <unistd.h>

#include "core/bundle.h"
#include "core/process_start.h"

namespace kelvara {
std::string running_executable() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  // readlink writes no terminator; n is the length of the name.
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

namespace {

std::string find_executable() {
  if (const auto& bundle = bundle_at_start()) return bundle->image;
  return running_executable();
}

}  // namespace

std::string executable_for_restart() {
  static const std::string saved = find_executable();
  return saved;
}

}  // namespace kelvara
