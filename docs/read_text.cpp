#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "base/utf8.h"
#include "docs/bounded_read.h"
#include "docs/docs.h"
#include "docs/document_limits.h"
#include "docs/texts.h"
#include "core/file_scope.h"

namespace kelvara::docs {

Result<std::string> read_text(const std::string& path) {
  using R = Result<std::string>;
  // The local-file scheme's scope: a hidden path, or a link to or from one, is refused.
  char resolved[PATH_MAX];
  const char* real = ::realpath(path.c_str(), resolved);
  if (!in_file_scope(kDocumentScope, path, real ? real : path)) return R::fail(cannot_open(EACCES));
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return R::fail(cannot_open(errno));
  if (st.st_size > static_cast<off_t>(kTextLimit)) return R::fail(std::string(kTooBig));
  // One byte over the limit tells a file that grew, or a device without end.
  BoundedRead read =
      read_bounded(path, {kTextLimit + 1, static_cast<std::size_t>(st.st_size), kTextProbe});
  if (read.error) return R::fail(cannot_read(read.error));
  if (read.total > kTextLimit) return R::fail(std::string(kTooBig));
  if (read.binary) return R::fail(std::string(kNotText));
  std::string text = decode_lossy(std::move(read.bytes));
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return R::ok(std::move(text));
}

void read_text_command(App&, const Call& call, const Reply& reply) {
  auto path = arg_string(call, "path", reply);
  if (!path) return;
  Result<std::string> text = read_text(*path);
  if (text.value)
    reply.resolve_text(std::move(*text.value));
  else
    reply.reject(text.error);
}

}  // namespace kelvara::docs
