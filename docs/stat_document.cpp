/*
 * Answers what is known about a path without reading it whole: stat gives the size and change
 * time, and only the first kTextProbe bytes are read to decide whether it looks like text.
 */
#include <sys/stat.h>

#include "docs/bounded_read.h"
#include "docs/docs.h"
#include "docs/document_limits.h"
#include "docs/texts.h"

namespace kelvara::docs {

Result<DocumentInfo> stat_document(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Result<DocumentInfo>::fail(cannot_open(errno));
  // A folder is rejected here before any read of it is tried.
  if (S_ISDIR(st.st_mode)) return Result<DocumentInfo>::fail(std::string(kIsFolder));
  BoundedRead head = read_bounded(path, {kTextProbe, 0, kTextProbe});
  if (head.error) return Result<DocumentInfo>::fail(cannot_read(head.error));
  return Result<DocumentInfo>::ok(document_info(path, st, !head.binary));
}

void stat_document_command(App&, const Call& call, const Reply& reply) {
  auto path = arg_string(call, "path", reply);
  if (!path) return;
  Result<DocumentInfo> info = stat_document(*path);
  if (info.value)
    reply.resolve(to_json(*info.value));
  else
    reply.reject(info.error);
}

}  // namespace kelvara::docs
