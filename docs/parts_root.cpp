#include "docs/parts_folder.h"

namespace kelvara::docs {

std::string parts_root(const char* runtime_dir, const char* tmpdir) {
  std::string base = "/tmp";
  if (runtime_dir && runtime_dir[0] == '/')
    base = runtime_dir;
  else if (tmpdir && tmpdir[0] == '/')
    base = tmpdir;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/kelvara-parts";
}

}  // namespace kelvara::docs
