/*
 * Handles save_part. The payload must be bytes, and the name comes from the optional x-name
 * header. The part is saved under the root chosen from XDG_RUNTIME_DIR, TMPDIR and the user id,
 * and the command answers the saved path or the save's rejection text.
 */
#include <stdlib.h>
#include <unistd.h>

#include "docs/docs.h"
#include "docs/part_name.h"
#include "docs/parts_folder.h"
#include "docs/texts.h"

namespace kelvara::docs {

void save_part_command(App&, const Call& call, const Reply& reply) {
  const Bytes* body = std::get_if<Bytes>(&call.payload);
  if (!body) return reply.reject(std::string(kBytesMissing));
  auto header = call.headers.find("x-name");
  std::string name = name_from_header(header == call.headers.end() ? nullptr : &header->second);
  Result<std::string> saved = process_parts().save(
      parts_root(getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), getuid()), name, *body);
  if (saved.value)
    reply.resolve(Json(std::move(*saved.value)));
  else
    reply.reject(saved.error);
}

}  // namespace kelvara::docs
