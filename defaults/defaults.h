// The desktop-integration commands: which file types open here by default,
// making the program their default, and a terminal in a document's folder.
#pragma once
#include "core/dispatch.h"

namespace kelvara::defaults {

// Adds the commands below to the table.
void register_commands(CommandTable& table);

void file_types_command(App&, const Call&, const Reply&);
void make_default_command(App&, const Call&, const Reply&);
void open_terminal_command(App&, const Call&, const Reply&);

}  // namespace kelvara::defaults
