/*
 * Registers the four document commands: document_modified runs as Runs::Main, while the three that
 * read or write file contents run as Runs::Blocking.
 */
#include "docs/docs.h"

namespace kelvara::docs {

void register_commands(CommandTable& table) {
  table.add("stat_document", Runs::Blocking, stat_document_command);
  table.add("read_text", Runs::Blocking, read_text_command);
  table.add("save_part", Runs::Blocking, save_part_command);
  table.add("document_modified", Runs::Main, document_modified_command);
}

}  // namespace kelvara::docs
