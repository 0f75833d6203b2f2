// The reports folder's commands: usage events, consent, page errors and the
// issue-report sheet.
#pragma once
#include "core/command_table.h"

namespace kelvara::reports {

void register_commands(CommandTable& table);

}  // namespace kelvara::reports
