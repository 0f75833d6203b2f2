/*
 * Decides whether the process runs from a self-contained bundle and strips the bundle's variables
 * from an environment passed on. trusted_bundle requires an absolute APPDIR holding the executable
 * and an APPIMAGE that realpath can resolve. bundle_at_start computes that verdict once and caches
 * it.
 */
#include "core/bundle.h"

#include <limits.h>
#include <stdlib.h>

#include <string_view>

#include "core/process_start.h"

namespace kelvara {
std::optional<BundleStart> trusted_bundle(const char* appdir, const char* appimage,
                                          const std::string& exe) {
  if (!appdir || appdir[0] != '/' || !appimage || appimage[0] == '\0') return std::nullopt;
  std::string folder = appdir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Requiring '/' right after the prefix stops "/tmp/app2/x" from counting as inside "/tmp/app".
  if (exe.size() <= folder.size() || exe.compare(0, folder.size(), folder) != 0 ||
      exe[folder.size()] != '/')
    return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(appimage, resolved) == nullptr) return std::nullopt;
  return BundleStart{appimage, resolved};
}

const std::optional<BundleStart>& bundle_at_start() {
  static const std::optional<BundleStart> saved =
      trusted_bundle(std::getenv("APPDIR"), std::getenv("APPIMAGE"), running_executable());
  return saved;
}

std::vector<std::string> without_bundle_variables(char* const* environment) {
  std::vector<std::string> kept;
  for (char* const* entry = environment; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    bool drop = false;
    for (const char* variable : kBundleVariables) drop |= name == variable;
    if (!drop) kept.emplace_back(text);
  }
  return kept;
}

}  // namespace kelvara
