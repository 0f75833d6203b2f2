/*
 * Keeps command definitions in a vector searched linearly by name. add overwrites a same-named
 * entry where it stands, so its position is kept.
 */
#include "core/command_table.h"

namespace kelvara {

void CommandTable::add(std::string_view name, Runs runs, CommandBody run) {
  for (CommandDef& def : defs_)
    if (def.name == name) {
      def = {name, runs, run};
      return;
    }
  defs_.push_back({name, runs, run});
}

const CommandDef* CommandTable::find(std::string_view name) const {
  for (const CommandDef& def : defs_)
    if (def.name == name) return &def;
  return nullptr;
}

}  // namespace kelvara
