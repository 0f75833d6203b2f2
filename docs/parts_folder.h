// The private folder where parts taken out of containers are saved:
// <base>/kelvara-parts/<pid>-<n>/<clean name>, the folders 0700 and the
// files 0600, never written through links.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/result.h"
#include "core/call.h"

namespace kelvara::docs {

// XDG_RUNTIME_DIR/kelvara-parts when that is absolute, else
// <base>/kelvara-parts-<uid>, the base being TMPDIR when absolute, else /tmp.
std::string parts_root(const char* runtime_dir, const char* tmpdir, unsigned uid);

// Removes the <pid>-* folders under the root whose process is gone, and those
// named after this process (before its first save they are leftovers of an
// earlier one). Never follows links; failures are ignored.
void remove_dead_parts(const std::string& root);

class PartsFolder {
 public:
  // The first save clears dead parts first; concurrent first callers wait.
  Result<std::string> save(const std::string& root, const std::string& name, const Bytes& body);

 private:
  std::once_flag cleaned_;
  std::atomic<std::uint64_t> next_{0};
};

// The process's parts folder, used by the save_part command.
PartsFolder& process_parts();

}  // namespace kelvara::docs
