/*
 * Gathers this machine's GL facts and turns compositing on only when there is a render node this
 * user can read and write, and software drawing is not forced.
 */
#include "core/compositing.h"

#include <dirent.h>
#include <unistd.h>

#include <string_view>

namespace kelvara {

bool compositing_pays(const GlFacts& facts) {
  return facts.render_node && !facts.forced_software;
}

GlFacts gl_facts(const std::string& dri, const char* software) {
  GlFacts facts;
  if (software) {
    std::string_view v = software;
    // An empty value, "0" or "false" leaves software drawing off; any other text, such as "1" or
    // "yes", forces it.
    facts.forced_software = !v.empty() && v != "0" && v != "false";
  }
  if (DIR* dir = opendir(dri.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (!name.starts_with("renderD")) continue;
      if (access((dri + "/" + entry->d_name).c_str(), R_OK | W_OK) == 0) {
        facts.render_node = true;
        break;
      }
    }
    closedir(dir);
  }
  return facts;
}

}  // namespace kelvara
