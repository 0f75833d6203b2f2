#include "docs/parts_folder.h"

namespace kelvara::docs {

std::string parts_root(const char* runtime_dir, const char* tmpdir, unsigned uid) {
  if (runtime_dir && runtime_dir[0] == '/') {
    std::string base = runtime_dir;
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/kelvara-parts";
  }
  // A shared folder: one name per user, so no user can take another's.
  std::string base = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/kelvara-parts-" + std::to_string(uid);
}

}  // namespace kelvara::docs
