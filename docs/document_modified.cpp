/*
 * Answers a file's change time in epoch milliseconds for the document_modified command; any stat
 * failure, such as a missing path, becomes a null answer rather than a rejection.
 */
#include <sys/stat.h>

#include "docs/docs.h"

namespace kelvara::docs {

std::optional<std::uint64_t> document_modified(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return modified_ms(st);
}

void document_modified_command(App&, const Call& call, const Reply& reply) {
  auto path = arg_string(call, "path", reply);
  if (!path) return;
  if (auto ms = document_modified(*path))
    reply.resolve(*ms);
  else
    reply.resolve(nullptr);
}

}  // namespace kelvara::docs
